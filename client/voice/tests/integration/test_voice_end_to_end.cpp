#include "fake_devices.h"
#include "sync_harness.h"
#include "voice/read_out_settings.h"
#include "voice/reply_read_out.h"
#include "voice/speech_service.h"
#include "voice/voice_assistant.h"
#include "voice/voice_mode_manager.h"
#include "voice/voice_runtime.h"
#include "voice/websocket_conversation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;
using namespace tandry::voice;
using namespace tandry::voice::testing;

namespace {
// Milliseconds. This is the upper limit for a polled condition, not a delay: the QTRY macros go on
// as soon as the condition holds.
constexpr int kWait = 20000;

// An assistant for the per-session agent of the stand-in voice service, over the client's store and engine.
VoiceAssistant::Parts assistantParts(SyncHarness& client, Conversation& conversation, Microphone& microphone,
                                     SpeechPlayer* speaker = nullptr,
                                     std::function<void(const QString&, const QVariantMap&)> track = {}) {
    // Filled by position, so the order has to follow the fields of Parts. The store, engine,
    // conversation and devices are handed over as plain pointers into the test's locals; the tests
    // declare those before the assistant so that they are destroyed after it. A null speaker
    // serves the tests that check no playback.
    return {client.storage.get(), client.sync.get(), &conversation,
            &microphone,          speaker,           VoiceAgents{"agent_0000000000000000000000000000", {}},
            std::move(track)};
}

// A new session of the client's account, once the client is connected.
QString connectedWithSession(SyncHarness& client) {
    // Gives an empty id when the server returned none or the client could not connect. QVERIFY
    // leaves the function with a bare return and so does not fit in one that returns a value;
    // callers check the id instead. A test that reads the session from the store still waits for
    // it there.
    const QString sid = client.control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
    return client.restoreConnected() ? sid : QString();
}

// The analytics events a voice assistant records, as "name {properties}".
struct TrackedEvents {
    QStringList events;
    // The function keeps a pointer to this object, so the object must stay in place and outlive
    // whatever records into it. The tests declare it before the assistant or runtime for that
    // reason.
    std::function<void(const QString&, const QVariantMap&)> sink() {
        return [this](const QString& event, const QVariantMap& properties) {
            // Compact JSON with sorted keys gives one fixed spelling per event, so tests can
            // compare whole strings: allowed = false becomes permission_response
            // {"allowed":false}, and an event without properties ends in {}.
            events << event + ' ' +
                          QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(properties))
                                                .toJson(QJsonDocument::Compact));
        };
    }
};
} // namespace

// A conversation with the stand-in voice agent about a session of the stand-in server.
class VoiceEndToEndTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // Asks the server anew on each call, which is what lets the QTRY macros poll an expression
    // built on it.
    QJsonObject voiceState() { return standIn.control("GET", "/control/voice").toObject(); }
    // What the service received in the newest conversation, or an empty array while there is none,
    // so it can be polled before the first one is open.
    QJsonArray received() {
        const QJsonArray conversations = voiceState().value("conversations").toArray();
        return conversations.isEmpty() ? QJsonArray()
                                       : conversations.last().toObject().value("received").toArray();
    }
    // The events of `type` the client sent in the newest conversation.
    QList<QJsonObject> sent(const QString& type) {
        // Keeps the order of arrival; the tests rely on it when they take the first or last event
        // of a type.
        QList<QJsonObject> found;
        for (const QJsonValue& event : received())
            if (event.toObject().value("type").toString() == type)
                found << event.toObject();
        return found;
    }
    void pushToolCall(const QString& id, const QString& name, const QJsonObject& parameters) {
        standIn.control(
            "POST", "/control/voice/push",
            QJsonObject{{"toolCall", QJsonObject{{"id", id}, {"name", name}, {"parameters", parameters}}}});
    }
    // Empty until the client has answered the call, so polling for the expected text also waits
    // for the answer.
    QString toolResult(const QString& id) {
        for (const QJsonObject& event : sent("client_tool_result"))
            if (event.value("tool_call_id").toString() == id)
                return event.value("result").toString();
        return {};
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }
    void init() { standIn.control("POST", "/control/voice/reset", QJsonObject{}); }

    // Follows one conversation from start to stop: the opening variables, a message sent through a
    // tool, a permission request answered through another tool, and the release of the microphone.
    // The session is created before the client connects and must have reached the store before the
    // start, since the variables checked below describe it.
    void theAgentMessagesTheSessionAndAnswersAPermission() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid =
            client.control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().sessions.contains(sid), kWait);

        WebSocketConversation conversation(QUrl(standIn.url()));
        FakeMicrophone microphone;
        VoiceAssistant assistant(
            {client.storage.get(),
             client.sync.get(),
             &conversation,
             &microphone,
             nullptr,
             {"agent_session0000000000000000000000", "agent_rooms00000000000000000000000"},
             {}});
        QVERIFY(assistant.startForSession(sid));
        // startForSession() returns before the service has accepted the conversation, so the
        // connected status is polled. The microphone must be open by the time that status shows.
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->realtimeStatus(), QString("connected"), kWait);
        QVERIFY(microphone.opened);
        // value(0) gives an empty object when no such event arrived, so a missing event shows up
        // as a failed comparison below.
        const QJsonObject init = sent("conversation_initiation_client_data").value(0);
        const QJsonObject variables = init.value("dynamic_variables").toObject();
        QCOMPARE(variables.value("sessionId").toString(), sid);
        QCOMPARE(variables.value("hasContext").toBool(), true);
        QVERIFY(variables.value("initialConversationContext")
                    .toString()
                    .startsWith("THIS IS AN ACTIVE SESSION: "));
        QVERIFY(variables.value("threadContext").toString().startsWith("Thread: \""));

        // The agent sends a message into the session.
        pushToolCall("c1", "messageClaudeCode", {{"message", "run the unit tests"}});
        QTRY_COMPARE_WITH_TIMEOUT(toolResult("c1"),
                                  QString("sent [DO NOT say anything else, simply say 'sent']"), kWait);
        // The tool result and the message in the store travel separately: the first goes to the
        // voice service, the second comes back through the client's sync. Each therefore has its
        // own wait.
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Message::Kind::UserText, "run the unit tests"), 1, kWait);

        // A permission request is announced to the agent as a user turn and answered through the tool.
        client.control(
            "POST", "/sessions/" + sid + "/permission-requests",
            QJsonObject{{"id", "req-1"}, {"tool", "Bash"}, {"arguments", QJsonObject{{"command", "ls"}}}});
        // The store's own sentence about the bound session comes first, then the request with its details.
        QTRY_COMPARE_WITH_TIMEOUT(sent("user_message").size(), 2, kWait);
        // Both events must be there before first() and last() are read; with one event the two
        // would be the same.
        QCOMPARE(sent("user_message").first().value("text").toString(),
                 QString("Claude is requesting permission to use the Bash tool"));
        const QString announced = sent("user_message").last().value("text").toString();
        QVERIFY2(announced.startsWith("Claude is requesting permission to use Bash (session " + sid +
                                      "):\n"
                                      "<request_id>req-1</request_id>"),
                 qPrintable(announced));
        // The call carries only a decision, no request id: the tool finds the pending request of
        // the bound session by itself. That request is req-1, as the completed entry below
        // confirms.
        pushToolCall("c2", "processPermissionRequest", {{"decision", "allow"}});
        QTRY_COMPARE_WITH_TIMEOUT(toolResult("c2"),
                                  QString("done [DO NOT say anything else, simply say 'done']"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!client.storage->state().sessions.value(sid).hasPendingRequests(), kWait);
        // Read after the pending request is gone from the store. The answered request is then
        // listed under completedRequests, where the decision allow appears as the status approved.
        const QJsonObject completed =
            client.storage->state().sessions.value(sid).agentState.value("completedRequests").toObject();
        QCOMPARE(completed.value("req-1").toObject().value("status").toString(), QString("approved"));

        // Stopping ends the conversation on the service and releases the microphone.
        assistant.stop();
        // The client's own side must change within stop(), hence the direct comparisons; the
        // service learns of it over the network, hence the polling of its open flag.
        QCOMPARE(client.storage->realtimeStatus(), QString("disconnected"));
        QVERIFY(!microphone.opened);
        QTRY_VERIFY_WITH_TIMEOUT(
            !voiceState().value("conversations").toArray().last().toObject().value("open").toBool(), kWait);
    }

    // The session screen's microphone: a press starts a conversation, a press while it connects does
    // nothing, a press while it runs ends it; a start that fails is recorded and reported once.
    void theMicrophoneTogglesTheConversationAndRecordsIt() {
        // The spy and the event list run through the whole test, so the counts below build on each
        // other: one failed start after the refusal, two after the missing microphone, and still
        // two after the unplugging at the end.
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = connectedWithSession(client);
        QVERIFY(!sid.isEmpty());
        WebSocketConversation conversation(QUrl(standIn.url()));
        FakeMicrophone microphone;
        TrackedEvents tracked;
        VoiceAssistant assistant(assistantParts(client, conversation, microphone, nullptr, tracked.sink()));
        QSignalSpy failed(&assistant, &VoiceAssistant::startFailed);

        assistant.toggleForSession(sid);
        // Compared without waiting: the status has to be connecting as soon as the press returns,
        // because the second press depends on it to be ignored.
        QCOMPARE(assistant.status(), QString("connecting"));
        assistant.toggleForSession(sid); // still connecting: left alone
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        // One conversation on the service and one recorded start show that the press during
        // connecting neither opened a second conversation nor ended the first.
        QCOMPARE(voiceState().value("conversations").toArray().size(), 1);
        QCOMPARE(tracked.events, QStringList{"voice_session_started {\"sessionId\":\"" + sid + "\"}"});

        assistant.toggleForSession(sid);
        QCOMPARE(assistant.status(), QString("disconnected"));
        QCOMPARE(client.storage->realtimeStatus(), QString("disconnected"));
        QVERIFY(!microphone.opened);
        QCOMPARE(tracked.events.last(), QString("voice_session_stopped {}"));

        // The service refuses: the failure is recorded with its reason and reported for the alert.
        tracked.events.clear();
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", true}});
        assistant.toggleForSession(sid);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWait);
        QCOMPARE(failed.first().first().toString(), sid);
        QCOMPARE(assistant.status(), QString("error"));
        QCOMPARE(tracked.events.size(), 1);
        // Checks the start of the event and that a real reason is given, leaving the wording of
        // that reason open.
        QVERIFY2(tracked.events.first().startsWith("voice_session_error {\"error\":\"") &&
                     !tracked.events.first().contains("Unknown error"),
                 qPrintable(tracked.events.first()));
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", false}});

        // After an error a press starts again; no microphone fails at once.
        microphone.available = false;
        assistant.toggleForSession(sid);
        // No wait here: without a microphone the failure must be reported before
        // toggleForSession() returns.
        QCOMPARE(failed.size(), 2);
        QCOMPARE(tracked.events.last(),
                 QString("voice_session_error {\"error\":\"No microphone is available\"}"));
        microphone.available = true;
        assistant.toggleForSession(sid);
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        QCOMPARE(tracked.events.last(), "voice_session_started {\"sessionId\":\"" + sid + "\"}");

        // A conversation started elsewhere (the voice bar's retry) is stopped by a press but was not
        // recorded as a microphone start; one that drops later is no failed start.
        assistant.toggleForSession(sid);
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        // Pulling the microphone out of a running conversation gives the error status at once, but
        // emits no startFailed, since this conversation had already connected.
        microphone.unplug();
        QCOMPARE(assistant.status(), QString("error"));
        QCOMPARE(failed.size(), 2);
        // The four events since the clear are the refused start, the missing microphone, the start
        // that worked and the stop by a press. Neither startForSession() nor the unplugging adds
        // one.
        QCOMPARE(tracked.events.size(), 4);
        assistant.stop();
    }

    // The program's voice runtime hands the assistant's analytics on: a permission answered by voice is
    // recorded with its decision.
    void theRuntimeRecordsAPermissionAnsweredByVoice() {
        // Uses VoiceRuntime in place of a hand-built assistant. The store, engine and network it
        // is given by reference are declared before it, and so is the event list its sink writes
        // to.
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = connectedWithSession(client);
        QVERIFY(!sid.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().sessions.contains(sid), kWait);
        QNetworkAccessManager network;
        TrackedEvents tracked;
        VoiceConfig config;
        config.agents = {"agent_0000000000000000000000000000", {}};
        config.service = QUrl(standIn.url());
        VoiceRuntime runtime(*client.storage, *client.sync, network, config, nullptr, tracked.sink());
        // Bound to the session whether or not this machine has a microphone to open.
        QVERIFY(runtime.startForSession(sid));
        QCOMPARE(runtime.assistant().sessionId(), sid);
        client.control(
            "POST", "/sessions/" + sid + "/permission-requests",
            QJsonObject{{"id", "req-1"}, {"tool", "Bash"}, {"arguments", QJsonObject{{"command", "ls"}}}});
        // The request must have reached the store first: with nothing pending,
        // processPermissionRequest answers with an error instead of done.
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().sessions.value(sid).hasPendingRequests(), kWait);
        // Calls the tool directly rather than pushing it through the service, so the check does
        // not depend on a conversation that could open a microphone. waitFor() keeps the event
        // loop running until the answer has come back.
        QCOMPARE(QCoro::waitFor(
                     runtime.assistant().tools().call("processPermissionRequest", {{"decision", "deny"}})),
                 QString("done [DO NOT say anything else, simply say 'done']"));
        QVERIFY(tracked.events.contains("permission_response {\"allowed\":false}"));
        runtime.shutDown();
    }

    // Takes one assistant through sound in both directions, an interruption, an end from the
    // service, refusals, retry and dismissal. Using the same object throughout also shows that
    // each of these endings leaves it able to start again.
    void audioFlowsBothWaysAndARefusalIsAnError() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid = connectedWithSession(client);
        QVERIFY(!sid.isEmpty());
        WebSocketConversation conversation(QUrl(standIn.url()));
        FakeMicrophone microphone;
        FakeSpeechPlayer speaker;
        VoiceAssistant assistant(assistantParts(client, conversation, microphone, &speaker));
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        // Each captured signal must reach the service as a chunk of its own: two signals, two
        // audioChunks.
        emit microphone.captured(QByteArray(3200, '\x01'));
        emit microphone.captured(QByteArray(3200, '\x02'));
        QTRY_COMPARE_WITH_TIMEOUT(
            voiceState().value("conversations").toArray().last().toObject().value("audioChunks").toInt(), 2,
            kWait);
        // The audio travels as base64 and must reach the player decoded: 640 bytes are queued,
        // while the encoded text would be 856 characters long.
        standIn.control("POST", "/control/voice/push",
                        QJsonObject{{"audio", QString::fromLatin1(QByteArray(640, '\x07').toBase64())}});
        QTRY_COMPARE_WITH_TIMEOUT(speaker.queued.size(), 640, kWait);
        // When the service reports an interruption, the speaker's queue is to be cleared, exactly
        // once.
        standIn.control("POST", "/control/voice/push", QJsonObject{{"interruption", true}});
        QTRY_COMPARE_WITH_TIMEOUT(speaker.clears, 1, kWait);

        // The service ending the conversation releases the microphone.
        standIn.control("POST", "/control/voice/end", QJsonObject{});
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("disconnected"), kWait);
        QVERIFY(!microphone.opened);

        // A service that refuses the conversation: "error", the microphone released, another start possible.
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", true}});
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("error"), kWait);
        QVERIFY(!microphone.opened);
        // The status only says error; problem() must carry a text for it.
        QVERIFY(!assistant.problem().isEmpty());
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", false}});
        // Starts straight from the error state, with no stop() in between.
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        assistant.stop();

        // A failed start stays an error until the user tries again (the same session) or dismisses it.
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", true}});
        // The last conversation was stopped normally, so there is nothing to retry, and retry()
        // must refuse instead of starting one.
        QVERIFY(!assistant.canRetry());
        QVERIFY(!assistant.retry());
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("error"), kWait);
        QVERIFY(assistant.canRetry());
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", false}});
        // retry() takes no session: the assistant has to remember the one whose start failed,
        // which the comparison of sessionId() confirms.
        QVERIFY(assistant.retry());
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("connected"), kWait);
        QCOMPARE(assistant.sessionId(), sid);
        assistant.stop();
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", true}});
        QVERIFY(assistant.startForSession(sid));
        QTRY_COMPARE_WITH_TIMEOUT(assistant.status(), QString("error"), kWait);
        // Here stop() dismisses the error. Both the assistant and the store go back to
        // disconnected, and the failed start is forgotten, so retry() refuses again.
        assistant.stop();
        QCOMPARE(assistant.status(), QString("disconnected"));
        QCOMPARE(client.storage->realtimeStatus(), QString("disconnected"));
        QVERIFY(!assistant.canRetry());
        QVERIFY(!assistant.retry());
        standIn.control("POST", "/control/voice/refuse", QJsonObject{{"refuse", false}});
    }

    // Covers a single read-out down to the exact request, then a refused request followed by a
    // working one, and last the list of voices. The status function given to the reader is fixed
    // to disconnected, so no voice conversation is running from its point of view.
    void aReplyReadOutMakesOneSpeechRequest() {
        QNetworkAccessManager network;
        ElevenLabsSpeech speech(network, QUrl(standIn.url()));
        FakeClipPlayer player;
        VoiceModeManager reader(speech, player, [] { return QString("disconnected"); });
        reader.setApiKey("test-key-not-secret");
        ReadOutOptions options;
        options.voiceId = "jRAAK67SEFE9m7ci5DhD";
        options.speed = 1.25;
        reader.speak("**Done**: see src/app.tsx:42", "m1", "s1", options);
        QTRY_COMPARE_WITH_TIMEOUT(player.played.size(), 1, kWait);
        QCOMPARE(player.played.first().size(), 417);
        // The speed is applied by the player. It does not appear in the request body, which is
        // compared as a whole below.
        QCOMPARE(player.speeds.first(), 1.25);
        const QJsonArray speechRequests = voiceState().value("speech").toArray();
        QCOMPARE(speechRequests.size(), 1);
        const QJsonObject request = speechRequests.first().toObject();
        QCOMPARE(request.value("voiceId").toString(), QString("jRAAK67SEFE9m7ci5DhD"));
        QCOMPARE(request.value("headers").toObject(), (QJsonObject{{"accept", "audio/mpeg"},
                                                                   {"content-type", "application/json"},
                                                                   {"xi-api-key", "test-key-not-secret"}}));
        // The text is made speakable first: the bold marks go, and app.tsx:42 becomes "in file
        // app.tsx" without its line number, while the src/ before it stays. Comparing whole
        // objects means that a missing or an extra field fails too.
        QCOMPARE(request.value("body").toObject(),
                 (QJsonObject{{"text", "Done: see src/in file app.tsx"},
                              {"model_id", "eleven_turbo_v2_5"},
                              {"voice_settings", QJsonObject{{"stability", 0.6},
                                                             {"similarity_boost", 0.75},
                                                             {"style", 0.3},
                                                             {"use_speaker_boost", true}}}}));
        // The reader counts as speaking until the player reports the end of the clip, so the test
        // has to end it by hand.
        player.finish();
        QVERIFY(!reader.isSpeaking());

        // A refused request is silent and the next message still plays.
        standIn.control(
            "POST", "/control/voice/speech-failures",
            QJsonObject{{"failures", QJsonArray{QJsonObject{{"status", 500}, {"text", "busy"}}}}});
        reader.speak("first", "m2", "s1", options);
        QTRY_VERIFY_WITH_TIMEOUT(!reader.isSpeaking(), kWait);
        reader.speak("second", "m3", "s1", options);
        QTRY_COMPARE_WITH_TIMEOUT(player.played.size(), 2, kWait);
        // Three requests against two clips played: the first text, the refused one and the one
        // after it. The refused request is counted once, so it was not sent again.
        QCOMPARE(voiceState().value("speech").toArray().size(), 3);

        const QJsonArray voices = QCoro::waitFor(reader.availableVoices());
        QCOMPARE(voices.size(), 2);
    }

    // Read-out on: the reply that arrives while its session is on screen is read, once; what the session held
    // when it opened is not.
    void aNewReplyOnScreenIsReadOutOnce() {
        // The old answer is put on the server before the client connects, so it belongs to what
        // the session held when it opened.
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid =
            client.control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
        client.control("POST", "/sessions/" + sid + "/messages",
                       QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "An old answer."}}}}});
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().sessions.contains(sid), kWait);
        client.storage->setLocalSetting("ttsAutoPlay", true);
        client.storage->setLocalSetting("ttsSpeed", 1.5);

        QNetworkAccessManager network;
        ElevenLabsSpeech speech(network, QUrl(standIn.url()));
        FakeClipPlayer player;
        // The status comes from the store here, so the reader follows the client's real
        // conversation state.
        VoiceModeManager reader(speech, player, [&client] { return client.storage->realtimeStatus(); });
        reader.setApiKey("test-key-not-secret");
        // ReplyReadOut decides which message is new, and this function passes it on to the reader.
        // It captures by reference, so reader and the store have to outlive replies.
        ReplyReadOut replies(*client.storage,
                             [&](const QString& text, const QString& messageId, const QString& sessionId) {
                                 return readNewReply(reader, *client.storage, text, messageId, sessionId);
                             });
        // The session is marked as shown before its messages are asked for. The old answer may
        // therefore reach the store while the session is on screen, and still must not be read.
        replies.setShownSession(sid);
        client.sync->onSessionVisible(sid);
        QTRY_COMPARE_WITH_TIMEOUT(client.count(sid, Message::Kind::AgentText, "An old answer."), 1, kWait);

        // Sent only after the old answer is in the store, so that this one arrives as a new
        // message.
        client.control("POST", "/sessions/" + sid + "/messages",
                       QJsonObject{{"records", QJsonArray{QJsonObject{{"text", "**All** tests pass."}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(player.played.size(), 1, kWait);
        QCOMPARE(player.speeds.first(), 1.5);
        // The re-reads that follow a new message bring it again; it is not read again.
        QCoro::waitFor(client.sync->awaitIdle());
        QCOMPARE(client.count(sid, Message::Kind::AgentText, "**All** tests pass."), 1);
        const QJsonArray speechRequests = voiceState().value("speech").toArray();
        // One request proves two things: the old answer was not read, and the new one was not read
        // twice.
        QCOMPARE(speechRequests.size(), 1);
        const QJsonObject request = speechRequests.first().toObject();
        // This test sets no voice, so the id here is the one used by default.
        QCOMPARE(request.value("voiceId").toString(), QString("jRAAK67SEFE9m7ci5DhD"));
        QCOMPARE(request.value("headers").toObject(), (QJsonObject{{"accept", "audio/mpeg"},
                                                                   {"content-type", "application/json"},
                                                                   {"xi-api-key", "test-key-not-secret"}}));
        QCOMPARE(request.value("body").toObject(),
                 (QJsonObject{{"text", "All tests pass."},
                              {"model_id", "eleven_turbo_v2_5"},
                              {"voice_settings", QJsonObject{{"stability", 0.6},
                                                             {"similarity_boost", 0.75},
                                                             {"style", 0.3},
                                                             {"use_speaker_boost", true}}}}));
        QVERIFY(!replies.lastRead(sid).isEmpty());
        player.finish();
        QVERIFY(!reader.isSpeaking());
    }
};

// The class is declared in this source file with Q_OBJECT, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(VoiceEndToEndTest)
#include "test_voice_end_to_end.moc"
