/*
 * Drives the OpenClaw exchange with no socket or timer: a test hands in frames as text and checks
 * the returned step, which holds the frames to send and, once the exchange is over, its outcome.
 * An exchange runs from the connect request through hello-ok to chat.send and then gathers reply
 * text until a frame, a close or a time-out ends it. Whether chat.send has gone out decides how an
 * ending is judged: not delivered before it, a reply or a failure after it. A test of the later
 * phase therefore feeds kHello first.
 */
#include "agents/openclaw_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace tandry::agents;
using Kind = DirectOutcome::Kind;

namespace {

// Text that is not a JSON object comes back as an empty object, so a bad frame shows up as a
// failed comparison on its fields.
QJsonObject parse(const QString& frame) {
    return QJsonDocument::fromJson(frame.toUtf8()).object();
}

// Callers pass a brace list of key and value pairs, which builds the QJsonObject in place.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The gateway's answer to the connect request. Its id is "1" while protocol() hands out "id-1",
// "id-2" and so on, and frameCases feeds it with no connect request made, so the tests rely on it
// being accepted without a matching id.
const QString kHello =
    json({{"type", "res"}, {"id", "1"}, {"ok", true}, {"payload", QJsonObject{{"type", "hello-ok"}}}});

// An undefined message leaves the key out. An argument of {} builds a null QJsonValue, which is
// not undefined, so chat("final", {}) carries "message":null.
QString chat(const QString& state, const QJsonValue& message) {
    QJsonObject payload{{"state", state}};
    if (!message.isUndefined())
        payload.insert("message", message);
    return json({{"type", "event"}, {"event", "chat"}, {"payload", payload}});
}

// The id maker captures the counter by value, since a reference would dangle once this returns,
// and needs mutable to advance its own copy. Ids start at "id-1" for each exchange, which keeps
// the tests repeatable.
OpenClawProtocol protocol(const QString& token = {}) {
    int next = 0;
    return OpenClawProtocol("hi there", token,
                            [next]() mutable { return QStringLiteral("id-%1").arg(++next); });
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the table that its namesake
// runs through once per row, so the two must be renamed together.
class TestOpenClawProtocol : public QObject {
    Q_OBJECT
private slots:
    void connectRequestAsksOnlyChatScopes() {
        // The blanks around the token must be gone in the request. The token of two blanks further
        // down trims to nothing and so leaves auth out.
        OpenClawProtocol exchange = protocol("  secret  ");
        // No challenge has come in: the delay running out is enough to bring out the connect
        // request.
        const OpenClawProtocol::Step step = exchange.connectDelayElapsed();
        QCOMPARE(step.send.size(), 1);
        const QJsonObject request = parse(step.send.first());
        QCOMPARE(request.value("method").toString(), QString("connect"));
        const QJsonObject params = request.value("params").toObject();
        QCOMPARE(params.value("minProtocol").toInt(), 3);
        QCOMPARE(params.value("maxProtocol").toInt(), 4);
        QCOMPARE(params.value("role").toString(), QString("operator"));
        // Compared as a whole array, so an additional scope fails the test as well as a missing
        // one.
        QCOMPARE(params.value("scopes").toArray(), (QJsonArray{"operator.read", "operator.write"}));
        QCOMPARE(params.value("auth").toObject().value("token").toString(), QString("secret"));
        QCOMPARE(params.value("client").toObject().value("id").toString(), QString("webchat"));
        QCOMPARE(params.value("userAgent").toString(), QString("tandry-app/1"));
        // Without a token no auth object at all.
        QVERIFY(!parse(protocol("  ").connectDelayElapsed().send.first())
                     .value("params")
                     .toObject()
                     .contains("auth"));
    }

    // Walks the main path: the challenge brings out connect, the hello brings out chat.send, and
    // neither a repeated hello nor the delay running out late may bring out more.
    void challengeSendsConnectAndHelloSendsChatOnce() {
        OpenClawProtocol exchange = protocol();
        const auto challenged = exchange.frame(json({{"type", "event"}, {"event", "connect.challenge"}}));
        // value(0) gives an empty string when nothing was sent, so a missing frame fails the
        // comparison instead of reading past the list.
        QCOMPARE(parse(challenged.send.value(0)).value("method").toString(), QString("connect"));
        // Sending connect does not count as sending the message; an ending at this point would
        // still be NotDelivered.
        QVERIFY(!exchange.chatSent());
        const auto hello = exchange.frame(kHello);
        QCOMPARE(hello.send.size(), 1);
        const QJsonObject send = parse(hello.send.first());
        QCOMPARE(send.value("method").toString(), QString("chat.send"));
        const QJsonObject params = send.value("params").toObject();
        QCOMPARE(params.value("sessionKey").toString(), QString("main"));
        QCOMPARE(params.value("message").toString(), QString("hi there"));
        QVERIFY(!params.value("idempotencyKey").toString().isEmpty());
        // The key is an id of its own, not the frame's id used twice.
        QVERIFY(params.value("idempotencyKey") != send.value("id"));
        // A second hello (both connect requests answered) must not send the message again.
        QVERIFY(exchange.frame(kHello).send.isEmpty());
        // After a hello the delayed connect request is not sent.
        QVERIFY(exchange.connectDelayElapsed().send.isEmpty());
    }

    void frameCases_data() {
        QTest::addColumn<QStringList>("frames"); // after hello-ok
        QTest::addColumn<int>("kind");           // -1: not ended
        QTest::addColumn<QString>("reply");      // "<null>" for none
        QTest::addColumn<QString>("error");
        // An empty string could not mark a missing reply, because an optional holding "" differs
        // from one holding nothing.
        const QString null = "<null>";
        // "Hel" and "lo" are joined in order, and the final frame, whose message is null, ends
        // with the gathered "Hello".
        QTest::newRow("deltas then final")
            << QStringList{chat("delta", "Hel"), chat("delta", "lo"), chat("final", {})} << int(Kind::Reply)
            << "Hello"
            << "";
        QTest::newRow("final message alone")
            << QStringList{chat("final", "Whole")} << int(Kind::Reply) << "Whole"
            << "";
        // The text is dug out of the content blocks of the message object.
        QTest::newRow("final with structured message")
            << QStringList{chat("final", QJsonObject{{"role", "assistant"},
                                                     {"content", QJsonArray{QJsonObject{{"type", "text"},
                                                                                        {"text", "Hi"}}}}})}
            << int(Kind::Reply) << "Hi"
            << "";
        // Ending without any text is still a Reply, only with no value in it; it is not a failure.
        QTest::newRow("final with nothing")
            << QStringList{chat("final", {})} << int(Kind::Reply) << null << "";
        // The agent event gives both parts, text before delta, hence "BA", and does not end the
        // exchange. The response with status ok does.
        QTest::newRow("agent events stream")
            << QStringList{json({{"type", "event"},
                                 {"event", "agent"},
                                 {"payload", QJsonObject{{"delta", "A"}, {"text", "B"}}}}),
                           json({{"type", "res"}, {"ok", true}, {"payload", QJsonObject{{"status", "ok"}}}})}
            << int(Kind::Reply) << "BA"
            << "";
        QTest::newRow("payload reply ends")
            << QStringList{json({{"type", "res"}, {"ok", true}, {"payload", QJsonObject{{"reply", "done"}}}})}
            << int(Kind::Reply) << "done"
            << "";
        // With ok true, a status of error ends as Reply with no text and an empty error, not as
        // Failed.
        QTest::newRow("status error without text")
            << QStringList{json(
                   {{"type", "res"}, {"ok", true}, {"payload", QJsonObject{{"status", "error"}}}})}
            << int(Kind::Reply) << null << "";
        // This response only says that the run has begun, so the exchange must stay open for the
        // text to come.
        QTest::newRow("accepted ack keeps waiting")
            << QStringList{json({{"type", "res"},
                                 {"ok", true},
                                 {"payload", QJsonObject{{"runId", "r"}, {"status", "started"}}}})}
            << -1 << null << "";
        QTest::newRow("error text") << QStringList{json({{"type", "res"}, {"ok", false}, {"error", "busy"}})}
                                    << int(Kind::Failed) << null << "busy";
        // An error object without readable text is shown as compact JSON rather than dropped.
        QTest::newRow("error object as json")
            << QStringList{json({{"type", "res"}, {"ok", false}, {"error", QJsonObject{{"code", "E"}}}})}
            << int(Kind::Failed) << null << "{\"code\":\"E\"}";
        QTest::newRow("payload message")
            << QStringList{json(
                   {{"type", "res"}, {"ok", false}, {"payload", QJsonObject{{"message", "nope"}}}})}
            << int(Kind::Failed) << null << "nope";
        // With neither an error nor a payload message, a fixed text takes their place.
        QTest::newRow("bare failure") << QStringList{json({{"type", "res"}, {"ok", false}})}
                                      << int(Kind::Failed) << null << "OpenClaw gateway error";
        // Reply and error are both set here, so a caller must not take a reply as proof of
        // success.
        QTest::newRow("failure keeps what streamed")
            << QStringList{chat("delta", "part"), json({{"type", "res"}, {"ok", false}, {"error", "x"}})}
            << int(Kind::Failed) << "part"
            << "x";
        // Broken JSON ends the exchange, while the well-formed event with an unknown name in the
        // next row is passed over.
        QTest::newRow("unreadable frame") << QStringList{"{not json"} << int(Kind::Failed) << null
                                          << "OpenClaw gateway sent an unreadable frame";
        QTest::newRow("unknown event ignored")
            << QStringList{json({{"type", "event"}, {"event", "tick"}})} << -1 << null << "";
    }
    void frameCases() {
        QFETCH(QStringList, frames);
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(QString, error);
        OpenClawProtocol exchange = protocol();
        // Moves the exchange past chat.send; without it the failing rows would come out as
        // NotDelivered.
        exchange.frame(kHello);
        std::optional<DirectOutcome> end;
        for (const QString& frame : frames) {
            // Checked before each frame, so a row whose exchange ends too early fails here instead
            // of having that outcome overwritten.
            QVERIFY(!end);
            end = exchange.frame(frame).end;
        }
        if (kind < 0) {
            QVERIFY(!end);
            return;
        }
        QVERIFY(end);
        QCOMPARE(int(end->kind), kind);
        QCOMPARE(end->reply.value_or("<null>"), reply);
        QCOMPARE(end->error, error);
    }

    void endingsBeforeAndAfterTheMessageWasSent() {
        // Before chat.send nothing of the message is at the gateway: each ending lets the server carry it.
        OpenClawProtocol early = protocol();
        // One object is asked for three endings in turn, so closed() and socketError() must leave
        // it able to judge the next.
        QCOMPARE(int(early.closed().kind), int(Kind::NotDelivered));
        QCOMPARE(int(early.socketError().kind), int(Kind::NotDelivered));
        QCOMPARE(
            int(early.frame(json({{"type", "res"}, {"ok", false}, {"error", "unauthorized"}})).end->kind),
            int(Kind::NotDelivered));

        // A close after partial text ends with what streamed.
        OpenClawProtocol cut = protocol();
        cut.frame(kHello);
        cut.frame(chat("delta", "Partial"));
        DirectOutcome closed = cut.closed();
        QCOMPARE(int(closed.kind), int(Kind::Reply));
        QCOMPARE(closed.reply.value_or(""), QString("Partial"));

        // A close with nothing streamed ends with no reply.
        OpenClawProtocol silent = protocol();
        silent.frame(kHello);
        QCOMPARE(int(silent.closed().kind), int(Kind::Reply));
        // The kind is Reply, yet there is no text in it: callers have to check the optional.
        QVERIFY(!silent.closed().reply);

        // A gateway that stops answering mid-stream: what streamed and the time-out text, never the server.
        OpenClawProtocol stalled = protocol();
        stalled.frame(kHello);
        stalled.frame(chat("delta", "so far"));
        const DirectOutcome timeout = stalled.timedOut();
        QCOMPARE(int(timeout.kind), int(Kind::Failed));
        QCOMPARE(timeout.error, QString("OpenClaw gateway timeout"));
        QCOMPARE(timeout.reply.value_or(""), QString("so far"));
        QCOMPARE(stalled.socketError().error, QString("WebSocket error"));
    }

    void frameIdsHaveTheirShape() {
        // The whole id has to fit: thirteen digits, a dash and nine lower-case letters or digits,
        // such as 1234567890123-abc123xyz.
        QVERIFY(QRegularExpression("^\\d{13}-[0-9a-z]{9}$").match(OpenClawProtocol::newFrameId()).hasMatch());
    }
};

// The class is declared in a .cpp file, so moc's output is included below; without it the class's
// meta object would be missing at link time.
QTEST_GUILESS_MAIN(TestOpenClawProtocol)
#include "test_openclaw_protocol.moc"
