/*
 * Checks the voice agent of the Rooms screen: its stored name, starting and stopping it for a
 * thread, what it is told about that thread, and where its messages go. RoomsVoice runs on a
 * VoiceSession shared with coding sessions, so one conversation exists at a time and each side
 * must recognise its own. Thread text comes from RoomsStorage, goes out with the start as a
 * variable, and is sent again as the thread moves on. In the other direction, text from the agent
 * passes through RoomsVoiceSend to the open thread.
 */
#include "fake_devices.h"
#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"
#include "voice/client_tools.h"
#include "voice/rooms_voice.h"
#include "voice/voice_session.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;

namespace {

QJsonObject said(const QString& id, const QString& content) {
    return QJsonObject{{"id", id}, {"role", "user"}, {"content", content}, {"createdAt", 1}};
}

// The Rooms voice agent over a Rooms store of its own, one agent thread and a fake conversation.
struct Rig {
    // The order of the members matters because they are destroyed in reverse: rooms goes first,
    // while the session, the send tool, the storage and the posted list that its callback writes
    // to still exist. The session in turn goes before the fake conversation and microphone it
    // points to.
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "rooms"};
    RoomsStorage storage{kv};
    FakeConversation conversation;
    FakeMicrophone microphone;
    RoomsVoiceSend send;
    std::unique_ptr<VoiceSession> session;
    QStringList posted;
    std::unique_ptr<RoomsVoice> rooms;
    QString thread;
    Rig() {
        VoiceSession::Dependencies deps;
        deps.conversation = &conversation;
        deps.microphone = &microphone;
        // The two ids differ so that a test can tell which agent was started; a Rooms conversation
        // uses the second.
        deps.agents = {"agent_0000000000000000000000000000", "agent_1111111111111111111111111111"};
        session = std::make_unique<VoiceSession>(deps);
        rooms = std::make_unique<RoomsVoice>(
            *session, send, storage,
            [this](const QString& threadId, const QString& text) { posted << threadId + ": " + text; });
        thread = storage.createAgent({{"name", "Coder"}}).value("threadId").toString();
        // One message is there from the start, so the context has a line to show and the message
        // count begins at 1.
        storage.appendMessagesToThread(thread, {}, {said("m1", "fix the build")});
    }
};

} // namespace

class TestRoomsVoice : public QObject {
    Q_OBJECT

private slots:
    void configLaysStoredFieldsOverTheDefault_data() {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QJsonObject>("written");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("document");
        QTest::newRow("nothing stored")
            << QJsonObject{} << QJsonObject{} << "Pebbo" << QJsonObject{{"name", "Pebbo"}};
        QTest::newRow("a stored name")
            << QJsonObject{{"name", "Juno"}} << QJsonObject{} << "Juno" << QJsonObject{{"name", "Juno"}};
        // A name that is not a string reads as the default, but the document keeps the 3: reading
        // does not repair what is stored.
        QTest::newRow("a stored name of the wrong type")
            << QJsonObject{{"name", 3}} << QJsonObject{} << "Pebbo" << QJsonObject{{"name", 3}};
        QTest::newRow("a write keeps other fields")
            << QJsonObject{{"name", "Juno"}, {"extra", true}} << QJsonObject{{"name", "Iris"}} << "Iris"
            << QJsonObject{{"name", "Iris"}, {"extra", true}};
        // The default name is written out along with the new field, so the document has a name
        // even though the write gave none.
        QTest::newRow("a write without a name keeps the default name")
            << QJsonObject{} << QJsonObject{{"extra", 1}} << "Pebbo"
            << QJsonObject{{"name", "Pebbo"}, {"extra", 1}};
    }
    void configLaysStoredFieldsOverTheDefault() {
        QFETCH(QJsonObject, stored);
        QFETCH(QJsonObject, written);
        QFETCH(QString, name);
        QFETCH(QJsonObject, document);
        Rig rig;
        if (!stored.isEmpty())
            rig.storage.writeJson(rooms::kVoiceAgentKey, stored);
        // Rows that only store something skip the write. With both objects empty the write still
        // runs, and an empty write must produce a document with the default name.
        if (!written.isEmpty() || stored.isEmpty())
            setRoomsVoiceConfig(rig.storage, written);
        QCOMPARE(roomsVoiceConfig(rig.storage).name, name);
        QCOMPARE(rig.rooms->agentName(), name);
        QCOMPARE(rig.storage.readObject(rooms::kVoiceAgentKey), document);
    }

    void startsForTheThreadWithTheNameAndTheFocusedContext() {
        Rig rig;
        setRoomsVoiceConfig(rig.storage, {{"name", "Juno"}});
        // toggle() starts when the thread has no conversation and stops when it has one, so the
        // same call serves for both halves of this test.
        rig.rooms->toggle(rig.thread);
        QCOMPARE(rig.conversation.starts.size(), 1);
        const auto& start = rig.conversation.starts.first();
        QCOMPARE(start.agentId, QString("agent_1111111111111111111111111111"));
        QCOMPARE(start.language, QString());
        QCOMPARE(start.dynamicVariables.value("agentName").toString(), QString("Juno"));
        // The context marks the thread as currently open and shows the user's message after
        // "You:". On failure the whole text is printed, since a bare false would not show what
        // differs.
        QVERIFY2(start.dynamicVariables.value("roomsContext")
                     .toString()
                     .contains("### Coder (direct message) (currently open)\nYou: fix the build"),
                 qPrintable(start.dynamicVariables.value("roomsContext").toString()));
        QCOMPARE(rig.rooms->status(), QString("connecting"));
        QCOMPARE(rig.rooms->threadId(), rig.thread);
        // The status stays at "connecting" until the conversation itself reports that it is
        // connected.
        emit rig.conversation.connected();
        QCOMPARE(rig.rooms->status(), QString("connected"));

        // The same thread's button stops it.
        rig.rooms->toggle(rig.thread);
        QCOMPARE(rig.conversation.ends, 1);
        QCOMPARE(rig.rooms->status(), QString("disconnected"));
        QCOMPARE(rig.rooms->threadId(), QString());
        QVERIFY(!rig.microphone.opened);
    }

    // Another conversation (about a coding session) is ended before the Rooms agent starts.
    void startingEndsTheConversationThatRuns() {
        Rig rig;
        rig.session->startRealtimeSession("s1");
        emit rig.conversation.connected();
        rig.rooms->toggle(rig.thread);
        QCOMPARE(rig.conversation.ends, 1);
        // Two starts and one end: the first start belongs to s1, the second to the Rooms thread
        // that replaced it.
        QCOMPARE(rig.conversation.starts.size(), 2);
        QCOMPARE(rig.session->currentRoomsThreadId(), rig.thread);
        // The Rooms bar's stop does not end a conversation about a session.
        rig.session->stopRealtimeSession();
        rig.session->startRealtimeSession("s1");
        // The session now belongs to s1 and not to a room, so this call must leave it running.
        rig.rooms->stop();
        QCOMPARE(rig.session->currentSessionId(), QString("s1"));
    }

    void aRefusedMicrophoneLeavesNoThreadBound() {
        Rig rig;
        rig.microphone.available = false;
        rig.rooms->toggle(rig.thread);
        QCOMPARE(rig.rooms->status(), QString("error"));
        QCOMPARE(rig.rooms->threadId(), QString());
        rig.microphone.available = true;
        // Works as a start because the failed attempt released the thread; had it stayed bound,
        // this press could be taken for a stop.
        rig.rooms->toggle(rig.thread); // a second start is possible
        QCOMPARE(rig.rooms->status(), QString("connecting"));
    }

    // The context is told again when the thread's message count or last message changes, not otherwise.
    void theThreadMovingPushesTheContextAgain() {
        Rig rig;
        const QString other = rig.storage.createAgent({{"name", "Reviewer"}}).value("threadId").toString();
        rig.rooms->toggle(rig.thread);
        emit rig.conversation.connected();
        // Neither of these two changes may send anything: the first is in another thread, and the
        // reaction leaves the count at 1 with m1 still last.
        rig.storage.appendMessagesToThread(other, {}, {said("o1", "elsewhere")});
        rig.storage.toggleMessageReaction(rig.thread, "m1", "👍");
        QCOMPARE(rig.conversation.sent, QStringList{});
        // The count goes from 1 to 2 and m2 becomes the last message, which sends one update.
        rig.storage.appendMessagesToThread(rig.thread, {}, {said("m2", "and the tests")});
        QCOMPARE(rig.conversation.sent.size(), 1);
        QVERIFY(rig.conversation.sent.first().startsWith("context: MOST RECENT MESSAGE"));
        QVERIFY(rig.conversation.sent.first().contains("You: and the tests"));
        rig.rooms->stop();
        // Once stopped, the thread is no longer followed, so the number of updates stays at 1.
        rig.storage.appendMessagesToThread(rig.thread, {}, {said("m3", "after")});
        QCOMPARE(rig.conversation.sent.size(), 1);
    }

    // The agent posts into the thread on screen, and nowhere once it is closed.
    void sendGoesToTheOpenThread() {
        // No conversation is started here: posting depends on the open thread alone. Each call
        // returns a sentence that tells the agent how it went.
        Rig rig;
        QCOMPARE(rig.send.invoke("hello"), QString("No room is open to post into right now."));
        rig.rooms->openThread(rig.thread);
        // The text is trimmed before posting, and text that is blank after trimming is refused
        // without a post.
        QCOMPARE(rig.send.invoke("  ship it  "), QString("Message posted to the room."));
        QCOMPARE(rig.send.invoke("   "), QString("No message text was provided."));
        QCOMPARE(rig.posted, QStringList{rig.thread + ": ship it"});
        // Closing a thread other than the open one has no effect; the handler goes when the id
        // matches.
        rig.rooms->closeThread("another");
        QVERIFY(rig.send.hasHandler());
        rig.rooms->closeThread(rig.thread);
        QCOMPARE(rig.send.invoke("hello"), QString("No room is open to post into right now."));
    }
};

QTEST_GUILESS_MAIN(TestRoomsVoice)
#include "test_rooms_voice.moc"
