/*
 * Drives a VoiceSession through its states with fake devices and a fake tool host, and checks what
 * reaches the conversation. Each test builds a fresh Rig, starts a session or Rooms conversation,
 * and then emits the conversation's or microphone's signals by hand to move the state on. Text
 * sent while connecting waits in an OutgoingQueue and goes out on connect. Audio and tool calls
 * follow the session that is bound at that moment.
 */
#include "fake_devices.h"
#include "fake_tool_host.h"
#include "messages_fixture.h"
#include "voice/outgoing_queue.h"
#include "voice/voice_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;

class TestVoiceSession : public QObject {
    Q_OBJECT

    struct Rig {
        // The session keeps pointers to the members declared above it. Being declared last, it is
        // destroyed first, while the fakes and the tools still exist.
        FakeConversation conversation;
        FakeMicrophone microphone;
        FakeToolHost host;
        QString bound;
        // The callback looks the session up when a tool call runs, not here: the session pointer
        // is still null while the tools are built, because the session itself needs the tools
        // first.
        ClientTools tools{host, [this] {
                              return session->currentSessionId();
                          }};
        QStringList statuses;
        std::unique_ptr<VoiceSession> session;
        Rig() {
            VoiceSession::Dependencies deps;
            deps.conversation = &conversation;
            deps.microphone = &microphone;
            deps.tools = &tools;
            // The two ids differ so that a test can tell which agent was started: the first serves
            // sessions, the second Rooms.
            deps.agents = {"agent_0000000000000000000000000000", "agent_1111111111111111111111111111"};
            deps.statusChanged = [this](const QString& s) {
                statuses << s;
            };
            deps.sessionVariables = [](const QString&, const QString&) {
                return QJsonObject{{"sessionName", "Parser"}, {"threadContext", "Thread: \"Parser\""}};
            };
            deps.languageCode = [] {
                return QString("pt-br");
            };
            session = std::make_unique<VoiceSession>(deps);
        }
    };

private slots:
    // Of 25 pushed items the five oldest are dropped, so 6 is at the front and 25 at the back.
    // Taking the items also leaves the queue empty.
    void queueKeepsTheTwentyNewest() {
        OutgoingQueue queue;
        for (int i = 1; i <= 25; ++i)
            queue.push(OutgoingQueue::Kind::Context, QString::number(i));
        const auto items = queue.take();
        QCOMPARE(items.size(), std::size_t(20));
        QCOMPARE(items.front().text, QString("6"));
        QCOMPARE(items.back().text, QString("25"));
        QCOMPARE(queue.size(), std::size_t(0));
    }

    void startSendsTheVariablesAndFlushesInOrderOnConnect() {
        Rig rig;
        rig.session->startRealtimeSession("s1", "Look at the parser");
        QCOMPARE(rig.session->status(), QString("connecting"));
        QVERIFY(rig.microphone.opened);
        QCOMPARE(rig.conversation.starts.size(), 1);
        const auto& start = rig.conversation.starts.first();
        QCOMPARE(start.agentId, QString("agent_0000000000000000000000000000"));
        QCOMPARE(start.language, QString("pt-br"));
        // The Rig's callback supplies only sessionName and threadContext; the session adds its id,
        // the initial context and the hasContext flag.
        QCOMPARE(start.dynamicVariables, (QJsonObject{{"sessionId", "s1"},
                                                      {"sessionName", "Parser"},
                                                      {"threadContext", "Thread: \"Parser\""},
                                                      {"initialConversationContext", "Look at the parser"},
                                                      {"hasContext", true}}));
        // With the text message below, 25 items wait: 24 context updates and one turn. They share
        // one limit of 20, so updates 1 to 5 are lost and the flush runs from "context: 6" to
        // "text: 25".
        for (int i = 1; i <= 24; ++i)
            rig.session->sendContextualUpdate(QString::number(i));
        rig.session->sendTextMessage("25");
        QVERIFY(rig.conversation.sent.isEmpty());
        emit rig.conversation.connected();
        QCOMPARE(rig.session->status(), QString("connected"));
        QCOMPARE(rig.conversation.sent.size(), 20);
        QCOMPARE(rig.conversation.sent.first(), QString("context: 6"));
        QCOMPARE(rig.conversation.sent.last(), QString("text: 25"));
        rig.session->sendTextMessage("now");
        QCOMPARE(rig.conversation.sent.last(), QString("text: now"));
        emit rig.microphone.captured(QByteArray(320, '\0'));
        QCOMPARE(rig.conversation.sent.last(), QString("audio 320"));
    }

    void disconnectEmptiesTheQueueAndReleasesTheMicrophone() {
        Rig rig;
        rig.session->startRealtimeSession("s1");
        rig.session->sendTextMessage("waiting");
        emit rig.conversation.disconnected();
        QCOMPARE(rig.session->status(), QString("disconnected"));
        QCOMPARE(rig.session->queuedCount(), std::size_t(0));
        QVERIFY(!rig.microphone.opened);
        // A connected signal after the end would flush whatever was still queued; nothing being
        // sent shows that "waiting" was really discarded.
        emit rig.conversation.connected();
        QVERIFY(rig.conversation.sent.isEmpty());
    }

    void refusedMicrophoneIsAnErrorAndAnotherStartWorks() {
        Rig rig;
        rig.microphone.available = false;
        rig.session->startRealtimeSession("s1");
        QCOMPARE(rig.session->status(), QString("error"));
        // The binding outlives the error, while the conversation was not started at all, which
        // means the microphone is opened before the service is contacted.
        QCOMPARE(rig.session->currentSessionId(), QString("s1"));
        QVERIFY(rig.conversation.starts.isEmpty());
        QCOMPARE(rig.statuses, (QStringList{"connecting", "error"}));
        rig.microphone.available = true;
        rig.session->startRealtimeSession("s1");
        QCOMPARE(rig.conversation.starts.size(), 1);
        QCOMPARE(rig.session->status(), QString("connecting"));
    }

    void unpluggedMicrophoneEndsTheConversation() {
        Rig rig;
        QSignalSpy problems(rig.session.get(), &VoiceSession::problem);
        rig.session->startRealtimeSession("s1");
        emit rig.conversation.connected();
        // Losing the device in mid-conversation must end the conversation exactly once and report
        // one problem, whose text is the message to show.
        rig.microphone.unplug();
        QCOMPARE(rig.session->status(), QString("error"));
        QCOMPARE(rig.conversation.ends, 1);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().first().toString(), QString("Microphone disconnected"));
    }

    void stopClearsTheBindingAndReleasesTheMicrophone() {
        Rig rig;
        rig.session->startRoomsRealtimeSession("t1", "Pebbo", "No conversations in Rooms yet.");
        QCOMPARE(rig.conversation.starts.first().agentId, QString("agent_1111111111111111111111111111"));
        // The language stays empty although the Rig's callback would answer "pt-br": a Rooms start
        // does not pass it on. The variables are likewise only the agent's name and the Rooms
        // context.
        QCOMPARE(rig.conversation.starts.first().language, QString());
        QCOMPARE(rig.conversation.starts.first().dynamicVariables,
                 (QJsonObject{{"agentName", "Pebbo"}, {"roomsContext", "No conversations in Rooms yet."}}));
        QCOMPARE(rig.session->currentRoomsThreadId(), QString("t1"));
        // In a Rooms conversation the thread id also stands as the current session id, so stopping
        // has to clear both.
        QCOMPARE(rig.session->currentSessionId(), QString("t1"));
        rig.session->stopRealtimeSession();
        QCOMPARE(rig.session->status(), QString("disconnected"));
        QVERIFY(!rig.session->isStarted());
        QVERIFY(rig.session->currentSessionId().isEmpty());
        QVERIFY(rig.session->currentRoomsThreadId().isEmpty());
        QVERIFY(!rig.microphone.opened);
    }

    void toolCallsAreAnsweredForTheBoundSession() {
        Rig rig;
        rig.host.sessions.insert("s1", session("s1", 1));
        rig.session->startRealtimeSession("s1");
        emit rig.conversation.connected();
        emit rig.conversation.toolCall("c1", "messageClaudeCode", {{"message", "hello"}});
        // The answer may arrive through the event loop, so the check polls for it instead of
        // comparing at once.
        QTRY_COMPARE(rig.conversation.sent.size(), 1);
        QCOMPARE(rig.conversation.sent.first(),
                 QString("result c1: sent [DO NOT say anything else, simply say 'sent']"));
        QCOMPARE(rig.host.sent, QStringList{"s1: hello"});
        // Rebinding while connected redirects the next tool call: "again" goes to s2 without a new
        // start.
        rig.session->updateCurrentSessionId("s2");
        emit rig.conversation.toolCall("c2", "messageClaudeCode", {{"message", "again"}});
        QTRY_COMPARE(rig.host.sent.size(), 2);
        QCOMPARE(rig.host.sent.last(), QString("s2: again"));
        // No permission request is pending in the fake host, so the call is still answered under
        // its own id, but as an error result.
        emit rig.conversation.toolCall("c3", "processPermissionRequest", {{"decision", "allow"}});
        QTRY_COMPARE(rig.conversation.sent.last(),
                     QString("result c3 (error): error (no active permission request)"));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSession)
#include "test_voice_session.moc"
