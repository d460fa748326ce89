/*
 * Drives an ApiSocket against a scripted server over a real loopback WebSocket, while its timers
 * are fired by hand. A test makes a Fixture, sets the server's script, calls start() and waits
 * with the QTRY macros, which run the event loop until a check holds; plain checks right after a
 * call show what happens without the loop. Frames are compared as text: 4 is an Engine.IO message,
 * and the digit after it the Socket.IO type, 0 for connect, 2 for event, 3 for acknowledgement,
 * with the call's number behind it where an answer is expected.
 */
#include "connection/api_socket.h"
#include "connection/limits.h"
#include "connection/log.h"
#include "connection/tandry_error.h"
#include "support/manual_scheduler.h"
#include "support/scripted_channel_server.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Stands in for the account's encryption: "sealed:" + JSON text; a session "s1" and a machine "m1" are known.
class FakeKeys final : public RemoteCallKeys {
public:
    // A pair of functions, seal first and unseal second. The value is put in a one-element array
    // because a JSON document holds an array or an object at its top, and a bare number must pass
    // as well: {"command":"ls"} becomes sealed:[{"command":"ls"}], and unsealing takes the first
    // element back out.
    static RawSealer sealer() {
        return {[](const QJsonValue& value) {
                    return QStringLiteral("sealed:") +
                           QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
                },
                [](const QString& text) -> std::optional<QJsonValue> {
                    // Text without the prefix counts as undecryptable, which is how a test gets a
                    // result that cannot be opened.
                    if (!text.startsWith(QLatin1String("sealed:")))
                        return std::nullopt;
                    return QJsonDocument::fromJson(text.mid(7).toUtf8()).array().first();
                }};
    }
    // Any other id has no sealer, and the tests of unknown targets rest on that.
    std::optional<RawSealer> sessionSealer(const QString& id) override {
        return id == QLatin1String("s1") ? std::optional(sealer()) : std::nullopt;
    }
    std::optional<RawSealer> machineSealer(const QString& id) override {
        return id == QLatin1String("m1") ? std::optional(sealer()) : std::nullopt;
    }
};

// One client wired to its own server, timers and log. The server, scheduler, log and random
// numbers are declared before the socket, which uses them, so they are built earlier and destroyed
// later. Lambdas hold the fixture's address, so it must not be moved or copied.
struct Fixture {
    ScriptedChannelServer server;
    ManualScheduler scheduler;
    Log log;
    // Fixed numbers make the reconnect waits exact; after the fifth the list starts again.
    QList<double> randoms{0.25, 0.15, 0.42, 0.88, 0.0};
    int randomIndex = 0;
    ApiSocket socket{ApiSocket::Dependencies{nullptr, nullptr, &log, &scheduler, [this] {
                                                 return randoms.at(randomIndex++ % randoms.size());
                                             }}};
    QStringList statuses;

    Fixture() {
        // The listener is called once on registration, so the list starts with "disconnected"
        // before start() is called.
        socket.onStatusChange([this](SocketStatus status) { statuses.append(socketStatusName(status)); });
    }
    void start() {
        socket.initialize({server.endpoint(), QStringLiteral("secret-token")}, std::make_shared<FakeKeys>());
    }
    bool connected() const { return socket.status() == SocketStatus::Connected; }
};

// The newest event on the current connection, searched from the end; empty when there is none. The
// prefix "42" also fits events that carry a call number, such as 420[...]. The server clears its
// frames on each new connection, so a match cannot come from an earlier one.
QString lastEventFrame(const ScriptedChannelServer& server) {
    for (qsizetype i = server.received().size() - 1; i >= 0; --i)
        if (server.received().at(i).startsWith(QLatin1String("42")))
            return server.received().at(i);
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the rows for the
// test of that name. Nearly all build a fixture of their own, so no state passes between tests.
class ApiSocketTest : public QObject {
    Q_OBJECT

private slots:
    void channelUrl_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("url");
        QTest::newRow("https") << "https://api.example.com"
                               << "wss://api.example.com/v1/updates/?EIO=4&transport=websocket";
        QTest::newRow("http with port") << "http://127.0.0.1:3005"
                                        << "ws://127.0.0.1:3005/v1/updates/?EIO=4&transport=websocket";
    }

    void channelUrl() {
        QFETCH(QString, endpoint);
        QFETCH(QString, url);
        QCOMPARE(ApiSocket::channelUrl(endpoint).toString(), url);
    }

    void connectsWithTokenAndClientType() {
        Fixture f;
        QCOMPARE(f.statuses, QStringList{"disconnected"});
        f.start();
        QTRY_VERIFY(f.connected());
        QCOMPARE(f.statuses, (QStringList{"disconnected", "connecting", "connected"}));
        QCOMPARE(f.server.lastRequestUrl().path(), QStringLiteral("/v1/updates/"));
        const QUrlQuery query(f.server.lastRequestUrl());
        QCOMPARE(query.queryItemValue("EIO"), QStringLiteral("4"));
        QCOMPARE(query.queryItemValue("transport"), QStringLiteral("websocket"));
        QCOMPARE(f.server.connectAuths().size(), 1);
        QCOMPARE(f.server.connectAuths().first(),
                 (QJsonObject{{"token", "secret-token"}, {"clientType", "user-scoped"}}));

        // A listener added while connected hears the present status at once, and none of the
        // earlier ones.
        QStringList late;
        f.socket.onStatusChange([&](SocketStatus status) { late.append(socketStatusName(status)); });
        QCOMPARE(late, QStringList{"connected"});

        // A second connect() while a connection object exists does nothing.
        f.socket.connect();
        QCOMPARE(f.server.connectionCount(), 1);
    }

    void answersServerPingsAndReconnectsOnPingTimeout() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        // The wait is the interval and the time-out of the server's open frame together: 25000 +
        // 20000 = 45000 ms.
        QCOMPARE(f.scheduler.requested("ping-timeout").last(), 45000);
        // "2" is an Engine.IO ping and "3" the pong due in return.
        f.server.sendFrame("2");
        QTRY_VERIFY(f.server.received().contains("3"));
        QVERIFY(f.scheduler.fire("ping-timeout"));
        QCOMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(f.scheduler.isPending("reconnect"));
    }

    void engineCloseFromTheServerReconnects() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        // "1" is the Engine.IO close packet; the client must take it as a lost link and plan a new
        // attempt.
        f.server.sendFrame("1");
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(f.scheduler.isPending("reconnect"));
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(f.server.connectionCount(), 2);
    }

    void eventsReachTheOneRegisteredHandler() {
        Fixture f;
        QList<QJsonValue> first, second;
        const auto removeFirst = f.socket.onMessage("update", [&](const QJsonValue& v) { first.append(v); });
        f.socket.onMessage("update", [&](const QJsonValue& v) { second.append(v); });
        removeFirst(); // removing the replaced registration leaves the newer one in place
        f.start();
        QTRY_VERIFY(f.connected());
        f.server.sendFrame(R"(42["update",{"seq":1},"offset-1"])");
        f.server.sendFrame(R"(42["unknown",{"seq":2}])");
        f.server.sendFrame(R"(42["update",{"seq":3}])");
        // Frames arrive in order, so once seq 3 is in, the unknown event has been passed over. The
        // string after the payload of the first event does not change what the handler gets.
        QTRY_COMPARE(second.size(), 2);
        QVERIFY(first.isEmpty());
        QCOMPARE(second.at(0), QJsonValue(QJsonObject{{"seq", 1}}));
        QCOMPARE(second.at(1), QJsonValue(QJsonObject{{"seq", 3}}));
    }

    void failingHandlersAndListenersLeaveTheChannelRunning() {
        Fixture f;
        QList<QJsonValue> seen;
        f.socket.onMessage("update", [&](const QJsonValue& v) {
            seen.append(v);
            if (v.toInt() == 1)
                throw ConnectionError("bad update");
        });
        f.socket.onReconnected([] { throw std::runtime_error("refresh failed"); });
        int statusCalls = 0;
        f.socket.onStatusChange([&](SocketStatus) {
            // The first call comes from the registration itself, inside the test, so the throw is
            // kept for the changes that follow.
            if (++statusCalls > 1)
                throw 42; // not even an exception type
        });
        f.start();
        QTRY_VERIFY(f.connected());
        f.server.sendFrame(R"(42["update",1])");
        f.server.sendFrame(R"(42["update",2])");
        // The second update arrives although the first made its handler throw.
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(f.connected());
        // Each failure leaves a line in the log: with the exception's text where there is one,
        // without for the thrown number.
        const QStringList logs = f.log.getLogs();
        QVERIFY(logs.contains(QStringLiteral("socket: the \"update\" handler failed: bad update")));
        QVERIFY(logs.contains(QStringLiteral("socket: a reconnected listener failed: refresh failed")));
        QVERIFY(logs.contains(QStringLiteral("socket: a status listener failed")));
    }

    void bufferedPacketsGoOutBeforeWhatListenersSendOnConnecting() {
        Fixture f;
        // Without a pid the server offers no state recovery, so the reconnected listeners run on
        // the second connection.
        f.server.pid.clear();
        f.start();
        QTRY_VERIFY(f.connected());
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        // The link is down, so this waits in the buffer and must go out first.
        f.socket.send("message", "early");
        f.socket.onStatusChange([&](SocketStatus status) {
            if (status == SocketStatus::Connected)
                f.socket.send("message", "on status");
        });
        f.socket.onReconnected([&] { f.socket.send("message", "on reconnect"); });
        QVERIFY(f.scheduler.fire("reconnect"));
        // The server started a new list for this connection: the CONNECT frame and three messages,
        // hence 4, and mid(1) skips the first.
        QTRY_COMPARE(f.server.received().size(), 4);
        QCOMPARE(f.server.received().mid(1),
                 (QStringList{R"(42["message","early"])", R"(42["message","on status"])",
                              R"(42["message","on reconnect"])"}));
    }

    // A message past the channel's limit closes the link (and is not handed on) instead of growing without
    // bound; the channel says why and comes back as after any lost link.
    void aMessagePastTheLimitClosesTheLink() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        int updates = 0;
        f.socket.onMessage("update", [&](const QJsonValue&) { ++updates; });
        // The text alone is as long as the limit, and the 15 characters of frame around it take it
        // over.
        f.server.sendFrame(
            QStringLiteral("42[\"update\",\"%1\"]").arg(QString(limits::kChannelMessage, u'x')));
        QTRY_COMPARE_WITH_TIMEOUT(f.socket.status(), SocketStatus::Disconnected, 20000);
        QCOMPARE(updates, 0);
        QVERIFY(f.log.getLogs().contains(QStringLiteral("socket: A message larger than 64 MB was refused")));
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        f.server.sendFrame(R"(42["update",1])");
        QTRY_COMPARE(updates, 1);
    }

    void malformedFramesAreIgnored() {
        Fixture f;
        QList<QJsonValue> seen;
        f.socket.onMessage("update", [&](const QJsonValue& v) { seen.append(v); });
        f.start();
        QTRY_VERIFY(f.connected());
        // Empty, of unknown type, without a payload, cut short, an object where an array belongs,
        // an acknowledgement without a number, and a binary event whose attachment never comes.
        for (const char* frame : {"", "x", "9", "42", "42[", "42{}", "43[1]", "451-[\"update\"]"})
            f.server.sendFrame(QString::fromLatin1(frame));
        f.server.sendFrame(R"(42["update",1])");
        // One call means that none of the frames before it reached the handler, as they came in
        // order on the same link.
        QTRY_COMPARE(seen.size(), 1);
        QVERIFY(f.connected() || f.socket.status() == SocketStatus::Disconnected);
    }

    void remoteCallRoundTrip() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        // track() starts the call and leaves it running, so the test can play the server in
        // between.
        auto outcome = track(f.socket.sessionRPC("s1", "bash", QJsonObject{{"command", "ls"}}));
        QTRY_VERIFY(!lastEventFrame(f.server).isEmpty());
        const QString frame = lastEventFrame(f.server);
        QVERIFY2(frame.startsWith(R"(420["rpc-call",)"), qPrintable(frame));
        // Dropping the three characters 420 leaves the JSON array, whose second element is the
        // envelope.
        const QJsonObject envelope = QJsonDocument::fromJson(frame.mid(3).toUtf8()).array().at(1).toObject();
        QCOMPARE(envelope.value("method").toString(), QStringLiteral("s1:bash"));
        QCOMPARE(FakeKeys::sealer().decryptRaw(envelope.value("params").toString()),
                 std::optional<QJsonValue>(QJsonObject{{"command", "ls"}}));
        // The sealed result is itself JSON text inside a JSON string, so its quotes need escaping.
        // 430 answers call 0.
        const QString result = FakeKeys::sealer().encryptRaw(QJsonObject{{"stdout", "a\n"}});
        f.server.sendFrame(
            QStringLiteral(R"(430[{"ok":true,"result":"%1"}])").arg(QString(result).replace('"', "\\\"")));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        QCOMPARE(*outcome->value, QJsonValue(QJsonObject{{"stdout", "a\n"}}));
    }

    // The column "sent" tells whether a frame may leave at all: with no key for the target, the
    // call must fail before anything is sent, and "ack" goes unused.
    void remoteCallFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("ack");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("unknown session") << "s9" << false << ""
                                         << "Session encryption not found for s9" << false;
        QTest::newRow("unknown machine") << "m9" << true << ""
                                         << "Machine encryption not found for m9" << false;
        // The server's reason, "boom", does not show in the error the caller gets.
        QTest::newRow("negative ack with reason") << "s1" << false << R"([{"ok":false,"error":"boom"}])"
                                                  << "RPC call failed" << true;
        QTest::newRow("ack that is not an object") << "m1" << true << R"(["nope"])"
                                                   << "RPC call failed" << true;
    }

    void remoteCallFailures() {
        QFETCH(QString, target);
        QFETCH(bool, machine);
        QFETCH(QString, ack);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        auto outcome = track(machine ? f.socket.machineRPC(target, "x", QJsonObject{})
                                     : f.socket.sessionRPC(target, "x", QJsonObject{}));
        if (sent) {
            QTRY_VERIFY(!lastEventFrame(f.server).isEmpty());
            f.server.sendFrame("430" + ack);
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, error);
        QCOMPARE(!lastEventFrame(f.server).isEmpty(), sent);
    }

    void undecryptableResultIsNull() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        auto outcome = track(f.socket.machineRPC("m1", "x", QJsonObject{}));
        QTRY_VERIFY(!lastEventFrame(f.server).isEmpty());
        // The call itself succeeded, so a result that cannot be opened comes back as null and not
        // as an error.
        f.server.sendFrame(R"(430[{"ok":true,"result":"garbage"}])");
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        QVERIFY(outcome->value->isNull());
    }

    // The calls end without the event loop, so done is checked at once. send() throws, while the
    // coroutine calls carry their error in the outcome. The remote call names the missing key,
    // which shows that the key is looked up before the connection.
    void beforeInitializeNothingIsSent() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, f.socket.send("message", QJsonObject{}));
        auto outcome = track(f.socket.emitWithAck("x", 1));
        QVERIFY(outcome->done);
        QCOMPARE(outcome->error, QStringLiteral("Socket not connected"));
        auto rpc = track(f.socket.sessionRPC("s1", "x", 1));
        QVERIFY(rpc->done);
        QCOMPARE(rpc->error, QStringLiteral("Session encryption not found for s1")); // no keys yet either
    }

    void pendingAckFailsWhenTheConnectionDrops() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        auto outcome = track(f.socket.emitWithAck("machine-update-metadata", QJsonObject{{"v", 1}}));
        // The frame must have arrived, or the test would cover a buffered call, not one waiting
        // for its answer.
        QTRY_VERIFY(!lastEventFrame(f.server).isEmpty());
        f.server.dropConnection();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QStringLiteral("socket has been disconnected"));
        QCOMPARE(f.socket.status(), SocketStatus::Disconnected);
    }

    // A call the server took and never answers ends at the usual network limit with the time-out error of
    // every other request, whichever acknowledged event it is; the answer that comes later changes nothing.
    void aSentCallWithoutAnswerTimesOut_data() {
        // A limit of 0 stands for the usual one, 30000 ms; only the session kind passes its limit
        // to the call.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limit");
        QTest::newRow("session call") << "session" << 0;
        QTest::newRow("machine call") << "machine" << 0;
        QTest::newRow("machine metadata") << "metadata" << 0;
        QTest::newRow("call with a limit of its own") << "session" << 90000;
    }

    void aSentCallWithoutAnswerTimesOut() {
        QFETCH(QString, kind);
        QFETCH(int, limit);
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        auto outcome = track(kind == "session" ? f.socket.sessionRPC("s1", "bash", QJsonObject{}, limit)
                             : kind == "machine"
                                 ? f.socket.machineRPC("m1", "bash", QJsonObject{})
                                 : f.socket.emitWithAck("machine-update-metadata", QJsonObject{{"v", 1}}));
        QTRY_VERIFY(!lastEventFrame(f.server).isEmpty());
        QVERIFY(!outcome->done);
        QCOMPARE(f.scheduler.requested("call-answer"), QList<int>{limit > 0 ? limit : 30000});
        QVERIFY(f.scheduler.fire("call-answer"));
        QVERIFY(outcome->done);
        QCOMPARE(outcome->error, QStringLiteral("Network request timed out"));

        // A late answer to call 0, which no longer waits. The next call takes number 1 and is
        // answered by 431, so a late answer cannot be taken for its own.
        f.server.sendFrame(R"(430[{"ok":true}])");
        auto next = track(f.socket.emitWithAck("machine-update-metadata", QJsonObject{{"v", 2}}));
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(421["machine-update-metadata",{"v":2}])"));
        f.server.sendFrame(R"(431[{"version":3}])");
        QTRY_VERIFY(next->done);
        QCOMPARE(next->error, QString());
        QVERIFY(!f.scheduler.isPending("call-answer")); // answered in time: its wait is over
        QVERIFY(f.connected());
    }

    void emitsWhileDownAreDeliveredAfterReconnection() {
        Fixture f;
        int reconnected = 0;
        f.socket.onReconnected([&] { ++reconnected; });
        f.server.pid.clear(); // no state recovery
        f.start();
        QTRY_VERIFY(f.connected());
        // The first connection counts as well: the listeners run when no earlier state was
        // restored.
        QCOMPARE(reconnected, 1);
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);

        QVERIFY(f.socket.send("message", QJsonObject{{"sid", "s1"}, {"localId", "l1"}}));
        auto outcome = track(f.socket.emitWithAck("machine-update-metadata", QJsonObject{{"v", 2}}));
        QVERIFY(!outcome->done);

        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(reconnected, 2);
        QTRY_COMPARE(f.server.received().size(), 3); // CONNECT, then the two buffered packets in order
        // QJsonObject keeps its keys sorted, so localId comes before sid although it was written
        // after.
        QCOMPARE(f.server.received().at(1), QStringLiteral(R"(42["message",{"localId":"l1","sid":"s1"}])"));
        // The plain send takes no number, so the buffered call is still 0.
        QCOMPARE(f.server.received().at(2), QStringLiteral(R"(420["machine-update-metadata",{"v":2}])"));
        f.server.sendFrame(R"(430[{"version":3}])");
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, QJsonValue(QJsonObject{{"version", 3}}));
        // During reconnection the status never showed "connecting" again.
        QCOMPARE(f.statuses,
                 (QStringList{"disconnected", "connecting", "connected", "disconnected", "connected"}));
    }

    void restoredStateSkipsReconnectedListeners() {
        Fixture f;
        int reconnected = 0, updates = 0;
        f.socket.onReconnected([&] { ++reconnected; });
        f.socket.onMessage("update", [&](const QJsonValue&) { ++updates; });
        f.start();
        QTRY_VERIFY(f.connected());
        // The last argument is the offset, which the client keeps and sends back when it
        // reconnects.
        f.server.sendFrame(R"(42["update",{"seq":1},"off-7"])");
        QTRY_COMPARE(updates, 1);
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(reconnected, 1); // same pid: the server restored the session
        // The second CONNECT adds the pid of the session and the last offset, here off-7, to what
        // the first one held.
        QCOMPARE(f.server.connectAuths().last(), (QJsonObject{{"token", "secret-token"},
                                                              {"clientType", "user-scoped"},
                                                              {"pid", "pid-1"},
                                                              {"offset", "off-7"}}));
        // A different pid means that the server began a new session, so the listeners run again.
        f.server.pid = "pid-2";
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(reconnected, 2);
    }

    void reconnectionDelaysFollowTheRule() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        // Closing the server leaves the present link up, so the drop below is what starts the
        // waits; the attempts after it find nothing listening.
        f.server.stopListening();
        f.server.dropConnection();
        QTRY_VERIFY(f.scheduler.isPending("reconnect"));
        // Each failed attempt sets "error" and asks for the next, longer wait; random numbers 0.25, 0.15,
        // 0.42, 0.88.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f.scheduler.fire("reconnect"));
            QTRY_VERIFY(f.scheduler.isPending("reconnect"));
            QCOMPARE(f.socket.status(), SocketStatus::Error);
        }
        // The values fit a base of 1000 ms that doubles each time and moves by half the random
        // share, down when the number's first decimal is even and up when it is odd: 1000 - 125 =
        // 875, 2000 + 150 = 2150, 4000 - 840 = 3160, 8000 - 3520 = 4480.
        QCOMPARE(f.scheduler.requested("reconnect"), (QList<int>{875, 2150, 3160, 4480}));
        QCOMPARE(f.scheduler.requested("connect-timeout").first(), 20000);
    }

    void attemptTimesOutAfterTwentySeconds() {
        Fixture f;
        f.server.sendOpen = false; // the transport opens but the handshake never comes
        f.start();
        // Once the server counts the connection, the link is open and what is missing is the open
        // frame.
        QTRY_COMPARE(f.server.connectionCount(), 1);
        QVERIFY(f.scheduler.fire("connect-timeout"));
        QCOMPARE(f.socket.status(), SocketStatus::Error);
        QCOMPARE(f.scheduler.requested("reconnect"), QList<int>{875});
    }

    // The "error" status says why the attempt failed, for the user: turned away by the server, nothing there
    // to reach, an answer that is not the channel's protocol, or no answer in time. Once connected, no
    // reason.
    void errorStatusSaysWhy_data() {
        QTest::addColumn<QString>("why");
        for (const char* why : {"refused", "unreachable", "badAnswer", "timedOut"})
            QTest::newRow(why) << QString(why);
    }
    void errorStatusSaysWhy() {
        QFETCH(QString, why);
        Fixture f;
        QCOMPARE(f.socket.failure(), ChannelFailure::None);
        if (why == "refused")
            f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Refuse;
        if (why == "unreachable")
            f.server.stopListening();
        // Both hold back the open frame; one then sends a broken one, the other lets the time run
        // out.
        if (why == "badAnswer" || why == "timedOut")
            f.server.sendOpen = false;
        f.start();
        if (why == "badAnswer") {
            // sendFrame() does nothing without a client, so the connection must exist first.
            QTRY_COMPARE(f.server.connectionCount(), 1);
            // The 0 marks an open frame, but what follows is not JSON.
            f.server.sendFrame(QStringLiteral("0not a handshake"));
        }
        if (why == "timedOut") {
            QTRY_COMPARE(f.server.connectionCount(), 1);
            QVERIFY(f.scheduler.fire("connect-timeout"));
        }
        QTRY_COMPARE(f.socket.status(), SocketStatus::Error);
        QCOMPARE(channelFailureName(f.socket.failure()), why);
        if (why == "unreachable")
            return; // nothing listens any more
        // A success must clear the reason, so the server is put right and the retry fired.
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Accept;
        f.server.sendOpen = true;
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(f.socket.failure(), ChannelFailure::None);
    }

    // This program has no page to reload: a refused handshake and a disconnect by the server are tried again
    // with the usual waits, and what waited in the buffer goes out once the server lets the channel in.
    void refusedHandshakeIsRetried() {
        Fixture f;
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Refuse;
        f.start();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Error);
        QVERIFY(f.scheduler.isPending("reconnect"));
        // The refused attempt must leave no ping timer that could fire into the wait before the
        // next one.
        QVERIFY(!f.scheduler.isPending("ping-timeout"));
        QCOMPARE(f.server.connectionCount(), 1);
        auto outcome = track(f.socket.emitWithAck("x", 1));
        QVERIFY(!outcome->done); // waits for a connection, as any call made while the link is down
        QVERIFY(f.socket.send("message", "kept"));

        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_COMPARE(f.server.connectionCount(), 2);
        // Refused again: the status stays "error", so what tells is the next, longer wait being asked for.
        QTRY_COMPARE(f.scheduler.requested("reconnect"), (QList<int>{875, 2150}));
        QCOMPARE(f.socket.status(), SocketStatus::Error);
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Accept;
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        // The message was buffered before the second refusal and still goes out.
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(42["message","kept"])"));
        // Two refusals in a row show one "error", as an unchanged status is not reported again.
        QCOMPARE(f.statuses, (QStringList{"disconnected", "connecting", "error", "connected"}));
    }

    void serverDisconnectIsRetried() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        auto outcome = track(f.socket.emitWithAck("x", 1));
        // 41 is the Socket.IO disconnect: the server leaves the WebSocket itself open, so the
        // client has to act on the frame.
        f.server.sendFrame("41");
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(outcome->done);
        QCOMPARE(outcome->error, QStringLiteral("socket has been disconnected"));
        QVERIFY(f.scheduler.isPending("reconnect"));
        QVERIFY(f.socket.send("message", "after"));
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(42["message","after"])"));
    }

    // A remote call made while the channel is down waits for it within the usual network limit: past that it
    // fails with a clear error and never goes out later; one that goes out in time is not cut short.
    void callsWhileDownFailAfterTheUsualLimit() {
        Fixture f;
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Refuse;
        f.start();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Error);
        auto late = track(f.socket.sessionRPC("s1", "abort", QJsonObject{}));
        QVERIFY(!late->done);
        // The wait for a connection has a timer of its own, apart from "call-answer".
        QCOMPARE(f.scheduler.requested("call-wait"), QList<int>{30000});
        QVERIFY(f.scheduler.fire("call-wait"));
        QVERIFY(late->done);
        QCOMPARE(late->error, QStringLiteral("Socket not connected"));

        auto inTime = track(f.socket.emitWithAck("machine-update-metadata", QJsonObject{{"v", 1}}));
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Accept;
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        // Number 1, since the failed call had taken 0 although it was never sent.
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(421["machine-update-metadata",{"v":1}])"));
        // Once the packet has gone, the timer for the wait must be gone too, or it would cut the
        // call short.
        QVERIFY(!f.scheduler.isPending("call-wait"));
        for (const QString& frame : f.server.received())
            QVERIFY2(!frame.contains(QLatin1String("rpc-call")), qPrintable(frame)); // the failed call stayed
        f.server.sendFrame(R"(431[{"version":2}])");
        QTRY_VERIFY(inTime->done);
        QCOMPARE(inTime->error, QString());
    }

    // The user asks to send again while the channel waits to retry: it tries at once, and only while down.
    void reconnectNowCutsTheWaitShort() {
        Fixture f;
        f.socket.reconnectNow(); // not started: nothing
        QCOMPARE(f.server.connectionCount(), 0);
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Refuse;
        f.start();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Error);
        QVERIFY(f.scheduler.isPending("reconnect"));
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Accept;
        f.socket.reconnectNow();
        // A timer left behind would start another attempt over the one under way.
        QVERIFY(!f.scheduler.isPending("reconnect"));
        QTRY_VERIFY(f.connected());
        QCOMPARE(f.server.connectionCount(), 2);
        f.socket.reconnectNow(); // connected: nothing
        QCOMPARE(f.server.connectionCount(), 2);
        QVERIFY(f.connected());
    }

    // The server closes the link on a frame over the limit its handshake announced (counted in UTF-8
    // bytes), so such a packet is refused here and the link stays up.
    void packetsOverTheServersLimitAreRefused() {
        Fixture f;
        // Set before start(), because the limit goes out in the open frame.
        f.server.maxPayload = 200;
        f.start();
        QTRY_VERIFY(f.connected());
        // The frame 42["message","..."] adds 16 bytes: 166 fit into 200, 216 do not, and neither
        // do the 226 of the 70 three-byte characters, though that frame is 86 characters long.
        QVERIFY(f.socket.send("message", QString(150, 'a')));
        QVERIFY(!f.socket.send("message", QString(200, 'b')));
        QVERIFY(!f.socket.send("message", QString(70, QChar(0x20AC)))); // 70 characters, 210 bytes
        auto outcome = track(f.socket.emitWithAck("rpc-call", QString(200, 'c')));
        QVERIFY(outcome->done);
        QCOMPARE(outcome->error, QStringLiteral("The message is too large to send"));
        QVERIFY(f.socket.send("message", "after"));
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(42["message","after"])"));
        // Frames arrive in order, so once "after" is in, a refused packet that had gone out would
        // be counted here.
        int events = 0;
        for (const QString& frame : f.server.received())
            events += frame.startsWith(QLatin1String("42")) ? 1 : 0;
        QCOMPARE(events, 2); // the two that fit
        QVERIFY(f.connected());
    }

    // A packet kept while the link is down is accepted, then cannot go after all: the sender hears of each
    // such packet once, and of none that went.
    void packetsKeptWhileDownThatCannotGoAreReported() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QStringList dropped;
        const auto report = [&dropped](const QString& name) {
            return [&dropped, name] {
                dropped << name;
            };
        };
        // At 316 bytes it fits the 1000000 of the connection that was lost, but not the 200 of the
        // next.
        QVERIFY(f.socket.send("message", QString(300, 'a'), report("big")));
        QVERIFY(f.socket.send("message", "small", report("small")));

        // The next connection takes less than the one before.
        f.server.maxPayload = 200;
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_VERIFY(f.connected());
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(42["message","small"])"));
        // Read after "small" has arrived, so the packet buffered before it has been dealt with by
        // then.
        QCOMPARE(dropped, QStringList{"big"});

        // A refused handshake keeps what waits for the next connection.
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        QVERIFY(f.socket.send("message", "waiting", report("waiting")));
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Refuse;
        QVERIFY(f.scheduler.fire("reconnect"));
        QTRY_COMPARE(f.socket.status(), SocketStatus::Error);
        QCOMPARE(dropped, QStringList{"big"});
        f.server.connectAnswer = ScriptedChannelServer::ConnectAnswer::Accept;
        QVERIFY(f.scheduler.fire("reconnect"));
        // The server cleared its frames on connecting, so this is the kept packet itself, sent
        // after the refusal.
        QTRY_COMPARE(lastEventFrame(f.server), QStringLiteral(R"(42["message","waiting"])"));
        QCOMPARE(dropped, QStringList{"big"});
    }

    // Uses the real scheduler instead of the manual one. No timer can fire before the event loop
    // runs, so "b" is cancelled in time even with a length of 0.
    void realTimersFireAndCancel() {
        QtScheduler scheduler;
        QStringList fired;
        scheduler.schedule("a", 0, [&] { fired.append("a"); });
        const auto cancelled = scheduler.schedule("b", 0, [&] { fired.append("b"); });
        scheduler.schedule("c", 0, [&] { fired.append("c"); });
        scheduler.cancel(cancelled);
        scheduler.cancel(cancelled); // twice is harmless
        QTRY_COMPARE(fired, (QStringList{"a", "c"}));
    }

    void tokenNeverReachesTheLog() {
        Fixture f;
        f.start();
        QTRY_VERIFY(f.connected());
        f.server.dropConnection();
        QTRY_COMPARE(f.socket.status(), SocketStatus::Disconnected);
        // Without a line in the log the loop below would pass having checked nothing.
        QVERIFY(f.log.getCount() > 0);
        for (const QString& line : f.log.getLogs())
            QVERIFY2(!line.contains("secret-token"), qPrintable(line));
    }
};

// The tests need an event loop but no window, so a QCoreApplication is enough. The moc file is
// included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ApiSocketTest)
#include "test_api_socket.moc"
