// The voice service's events, one a line, fed to the conversation's text handler with a voice session and its
// client tools behind it: never a crash; every tool call is answered once, with an error exactly when its
// parameters fail their check (and then nothing is done), and the agent's audio is handed on only when it
// decodes to something.
#include "fuzz_support.h"
#include "voice/client_tools.h"
#include "voice/tests/fake_devices.h"
#include "voice/tests/fake_tool_host.h"
#include "voice/tests/messages_fixture.h"
#include "voice/voice_session.h"
#include "voice/websocket_conversation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace tandry;
using namespace tandry::voice;
using namespace tandry::voice::testing;
using tandry::fuzz::check;

namespace {

// One answer as the conversation was asked to deliver it; the fields follow the argument order of
// sendToolResult, which fills them by position.
struct Result {
    QString id;
    QString text;
    bool isError = false;
};

// The real conversation without its socket: frames come in through the text handler, tool results are kept.
class FramedConversation : public WebSocketConversation {
public:
    // Frames are handed straight to the text handler and nothing in this harness starts the
    // conversation, so the URL only satisfies the base constructor.
    FramedConversation()
        : WebSocketConversation(QUrl(QStringLiteral("http://127.0.0.1:9"))) {}
    void receive(const QString& text) { onText(text); }
    // Does not call the base, so an answer ends up in this list and nowhere else. The main loop
    // compares its length with the number of calls.
    void sendToolResult(const QString& callId, const QString& result, bool isError) override {
        results.append({callId, result, isError});
    }
    QList<Result> results;
};

// Member order matters: tools refers to host and rooms, and session to conversation, microphone
// and tools, so each is built before its user and destroyed after it. The room handler captures
// this, so a fixture must stay where it was built.
struct Fixture {
    FakeToolHost host;
    FakeMicrophone microphone;
    FramedConversation conversation;
    RoomsVoiceSend rooms;
    QStringList posted;
    ClientTools tools{host, [] { return QStringLiteral("s1"); }, &rooms};
    VoiceSession session{{&conversation, &microphone, nullptr, &tools, {}, {}, {}, {}, {}}};

    Fixture() {
        Session bound = voice::testing::session(QStringLiteral("s1"), 2000, {}, QStringLiteral("Parser"));
        // "first" has the smaller createdAt (10 against 20), so a voice decision has to answer
        // that request; checkCall expects "s1/first" on every successful decision.
        bound.agentState = QJsonObject{{"requests", QJsonObject{{"later", QJsonObject{{"createdAt", 20}}},
                                                                {"first", QJsonObject{{"createdAt", 10}}}}}};
        host.sessions.insert(QStringLiteral("s1"), bound);
        host.sessions.insert(QStringLiteral("s2"), voice::testing::session(QStringLiteral("s2"), 1000));
        QList<MessagePtr> messages;
        // Twelve texts and one tool call make 13 messages, more than the default page of 10, so
        // the page limit is put to the test even when a call gives none.
        for (int i = 1; i <= 12; ++i)
            messages << userText(QStringLiteral("m%1").arg(i), i * 1000, QStringLiteral("text %1").arg(i));
        messages << toolCall(QStringLiteral("t"), 13000, QStringLiteral("Bash"));
        host.messageLists.insert(QStringLiteral("s1"), messages);
        rooms.setHandler([this](const QString& text) { posted << text; });
    }
};

// A missing or non-string value fails. Nothing is trimmed, so a single space counts as text here,
// unlike in the room message check.
bool isText(const QJsonValue& value) {
    return value.isString() && !value.toString().isEmpty();
}

// A whole number in [low, high], or absent.
bool wholeOrAbsent(const QJsonValue& value, double low, double high) {
    // An explicit JSON null counts as absent, just like a missing key.
    if (value.isUndefined() || value.isNull())
        return true;
    // isDouble holds for every JSON number, so floor tells whole ones apart: with the range 1 to
    // 50, 5 and 5.0 pass, while 5.5, 0 and 51 fail.
    return value.isDouble() && std::floor(value.toDouble()) == value.toDouble() && value.toDouble() >= low &&
           value.toDouble() <= high;
}

// Fails the run when the text is not a JSON object, so some callers use it for that check alone
// and drop the result.
QJsonObject objectOf(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    check(error.error == QJsonParseError::NoError && document.isObject());
    return document.object();
}

// What the tool must have answered and done for these parameters.
void checkCall(Fixture& fixture, const QString& name, const QJsonObject& parameters, const Result& result,
               qsizetype sentBefore, qsizetype answersBefore, qsizetype postedBefore) {
    const QString& answer = result.text;
    check(result.isError == answer.startsWith(QStringLiteral("error (")));
    // The host's lists only grow while an input runs, so a longer list than before the frame means
    // that this call acted.
    const bool sent = fixture.host.sent.size() > sentBefore;
    const bool answered = fixture.host.answers.size() > answersBefore;
    const bool posted = fixture.posted.size() > postedBefore;
    // These three equalities work in both directions: the right tool must act on success, and no
    // other tool may cause that effect.
    check(sent == (name == u"messageClaudeCode" && !result.isError));
    check(answered == (name == u"processPermissionRequest" && !result.isError));
    check(posted == (name == u"send_room_message" && answer == u"Message posted to the room."));
    if (!ClientTools::names().contains(name)) {
        check(answer == QStringLiteral("error (unknown tool ") + name + u')');
    } else if (name == u"messageClaudeCode") {
        // Comparing two booleans with != states "an error exactly when the parameter is not text";
        // the checks below use the same form.
        check(result.isError != isText(parameters.value("message")));
        if (sent)
            check(fixture.host.sent.last() ==
                  QStringLiteral("s1: ") + parameters.value("message").toString());
    } else if (name == u"processPermissionRequest") {
        // toString gives an empty string for a missing or non-string decision, which is neither
        // allowed word and so must be an error.
        const QString decision = parameters.value("decision").toString();
        check(result.isError != (decision == u"allow" || decision == u"deny"));
        if (answered)
            check(fixture.host.answers.last() == QStringLiteral("s1/first: ") + decision);
    } else if (name == u"getSessionDetails") {
        check(result.isError != isText(parameters.value("sessionId")));
        if (!result.isError) {
            const QJsonObject details = objectOf(answer);
            // Only the parameter's form decides isError. An id that is text but names no session
            // may still be answered with an object holding "error".
            check(details.contains("error") || details.value("id") == parameters.value("sessionId"));
        }
    } else if (name == u"getSessionMessages") {
        const bool valid = isText(parameters.value("sessionId")) &&
                           wholeOrAbsent(parameters.value("limit"), 1, 50) &&
                           wholeOrAbsent(parameters.value("offset"), 0, std::numeric_limits<int>::max());
        check(result.isError != valid);
        if (valid) {
            const QJsonObject page = objectOf(answer);
            // An absent or null limit falls back to 10; wholeOrAbsent has already ensured that a
            // number fits an int.
            const int limit = parameters.value("limit").isDouble() ? parameters.value("limit").toInt() : 10;
            check(page.value("messages").toArray().size() <= limit);
        }
    } else if (name == u"subscribeToSessionUpdates") {
        const QJsonValue ids = parameters.value("sessionIds");
        bool valid = ids.isArray() && !ids.toArray().isEmpty();
        // For a value that is not an array, toArray is empty, the loop does nothing and valid
        // stays false. Empty strings are accepted as ids here.
        for (const QJsonValue& id : ids.toArray())
            valid = valid && id.isString();
        check(result.isError != valid);
        if (valid) {
            const QJsonObject subscribed = objectOf(answer);
            // Each requested id must be reported once, as subscribed or invalid, with duplicates
            // counted separately: three ids, two of them equal, need three entries in total.
            check(subscribed.value("subscribed").toArray().size() +
                      subscribed.value("invalid").toArray().size() ==
                  ids.toArray().size());
        }
    } else if (name == u"send_room_message") {
        // A blank or non-string message must not be posted, and any other must be, since the
        // fixture keeps a handler registered.
        check(posted != parameters.value("message").toString().trimmed().isEmpty());
    } else {
        // The tools left over have no parameter that could fail a check, so an error is wrong
        // whatever was passed.
        check(!result.isError);
        objectOf(answer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tandry::fuzz::startApplication();
    // Built on the first input and reused for later ones, so whatever an input leaves behind in it
    // carries over unless cleared at the end.
    static Fixture fixture;

    int toolCalls = 0;
    QString callName;
    QJsonObject callParameters;
    QList<QByteArray> audio;
    // The lambdas capture locals of this call by reference, while the conversation outlives it;
    // hence the disconnects before returning.
    const auto onCall =
        QObject::connect(&fixture.conversation, &Conversation::toolCall,
                         [&](const QString& id, const QString& tool, const QJsonObject& params) {
                             check(!id.isEmpty() && !tool.isEmpty());
                             ++toolCalls;
                             callName = tool;
                             callParameters = params;
                         });
    const auto onAudio = QObject::connect(&fixture.conversation, &Conversation::agentAudio,
                                          [&](const QByteArray& pcm) { audio << pcm; });

    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n')) {
        const QString text = QString::fromUtf8(line);
        fixture.conversation.results.clear();
        toolCalls = 0;
        audio.clear();
        // Sizes are noted before the frame because earlier lines of the same input may already
        // have added entries.
        const qsizetype sent = fixture.host.sent.size();
        const qsizetype answers = fixture.host.answers.size();
        const qsizetype posted = fixture.posted.size();
        fixture.conversation.receive(text);

        // Parses the frame a second time, independently of the conversation. Malformed JSON gives
        // an empty object and an empty type, so the checks then demand no tool call and no audio.
        const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString type = event.value("type").toString();
        check(toolCalls <= 1 && (toolCalls == 0 || type == u"client_tool_call"));
        // Each call is answered at once (the host acts at once), with its own id.
        check(fixture.conversation.results.size() == toolCalls);
        if (toolCalls == 1) {
            const QJsonObject call = event.value("client_tool_call").toObject();
            check(fixture.conversation.results.first().id == call.value("tool_call_id").toString());
            check(callName == call.value("tool_name").toString());
            checkCall(fixture, callName, callParameters, fixture.conversation.results.first(), sent, answers,
                      posted);
        } else {
            // A frame that made no tool call must leave the host and the room untouched.
            check(fixture.host.sent.size() == sent && fixture.host.answers.size() == answers &&
                  fixture.posted.size() == posted);
        }
        check(audio.size() <= 1 && (audio.isEmpty() || type == u"audio"));
        for (const QByteArray& pcm : std::as_const(audio)) {
            check(!pcm.isEmpty());
            // The default decoding skips characters outside the Base64 alphabet, so damaged audio
            // text can still yield bytes, and these must match what was handed on.
            check(pcm ==
                  QByteArray::fromBase64(
                      event.value("audio_event").toObject().value("audio_base_64").toString().toLatin1()));
        }
    }
    // Without this, the next input's frames would call lambdas whose captured variables are gone.
    QObject::disconnect(onCall);
    QObject::disconnect(onAudio);
    // The kept lists would only grow.
    fixture.host.sent.clear();
    fixture.host.answers.clear();
    fixture.host.recorded.clear();
    fixture.posted.clear();
    return 0;
}
