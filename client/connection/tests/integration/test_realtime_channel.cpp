#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "standin.h"
#include "support/manual_scheduler.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// The failure of one authorised fetch, or an empty text when it succeeded. (The options are made with "()":
// gcc 12 destroys a braced aggregate temporary twice when it is an argument inside a co_await expression.)
QString requestError(ApiSocket& socket) {
    return failureOf(socket.request(QStringLiteral("/v1/account/profile"), ApiSocket::RequestOptions()));
}

// Everything written through Qt's message handler (what would reach standard error) while a test runs.
QStringList& capturedMessages() {
    // Not cleared between tests, so each check for secrets also covers the messages of the tests
    // before it.
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages().append(message);
}

// One device with what its channel depends on. The order of the members matters: storage needs the
// path of dir, and socket is given pointers to storage, log and scheduler, so these are built
// before it and outlive it.
struct Client {
    StandIn& standIn;
    StandIn::Account account;
    QString sessionId;
    QTemporaryDir dir;
    Log log;
    ManualScheduler scheduler;
    TokenStorage storage{{QStringLiteral("Tandry-test"), dir.path(), TokenStorage::Backend::FileOnly}};
    std::unique_ptr<Encryption> encryption;
    // With this function fixed at 0.25 the first reconnect wait comes out the same on each run,
    // and a test below can expect exactly 875.
    ApiSocket socket{ApiSocket::Dependencies{&storage, standIn.network(), &log, &scheduler, [] {
                                                 return 0.25;
                                             }}};
    QStringList statuses;

    // Prepares the account, its session and the keys but does not connect, so a test can still add
    // listeners or change the server's behaviour before calling start().
    explicit Client(StandIn& s)
        : standIn(s)
        , account(s.createAccount()) {
        const QJsonObject session =
            standIn.control("POST", "/control/accounts/" + account.id + "/sessions", QJsonObject{})
                .toObject();
        sessionId = session.value("id").toString();
        // The account's own root, holding the session's data key as the sync engine would after a session
        // fetch.
        encryption = Encryption::create(account.secretBytes);
        encryption->initializeSessions(
            {{sessionId, decodeBase64Secret(session.value("dataKey").toString())}});
        // A new listener is told the current status at once, so each recorded list begins with
        // "disconnected" before anything has been started.
        socket.onStatusChange([this](SocketStatus status) { statuses.append(socketStatusName(status)); });
    }
    // The socket gets a plain pointer; the Client keeps ownership of the encryption.
    void start() { socket.initialize({standIn.url(), account.token}, encryption.get()); }
    bool connected() const { return socket.status() == SocketStatus::Connected; }
    // Paths are relative to this client's account. The default body is an empty object for POST,
    // and the GET calls pass a null value instead.
    QJsonValue control(const QByteArray& method, const QString& path,
                       const QJsonValue& body = QJsonObject{}) {
        return standIn.control(method, "/control/accounts/" + account.id + path, body);
    }
    // Counts the connections as the server sees them, independently of the status the client
    // reports.
    int liveConnections() {
        return control("GET", "/connections", QJsonValue()).toObject().value("count").toInt();
    }
    void assertNoSecretLogged() const {
        // An empty log would pass the search below without proving anything. A failing check
        // returns only from this helper, but it still marks the running test as failed.
        QVERIFY(log.getCount() > 0);
        for (const QString& line : log.getLogs() + capturedMessages()) {
            QVERIFY2(!line.contains(account.token), "the token reached the log");
            QVERIFY2(!line.contains(account.secret), "the secret reached the log");
        }
    }
};

} // namespace

class RealtimeChannelTest : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        // Installed for the whole class, so messages from connecting and from failing are both
        // collected for assertNoSecretLogged().
        qInstallMessageHandler(captureMessage);
    }

    void connectsAndDeliversEvents() {
        Client c(standIn);
        QList<QJsonValue> updates, ephemerals;
        c.socket.onMessage("update", [&](const QJsonValue& v) { updates.append(v); });
        c.socket.onMessage("ephemeral", [&](const QJsonValue& v) { ephemerals.append(v); });
        int reconnected = 0;
        c.socket.onReconnected([&] { ++reconnected; });
        c.start();
        QTRY_VERIFY(c.connected());
        QCOMPARE(c.statuses, (QStringList{"disconnected", "connecting", "connected"}));
        // The first connection counts too: these listeners run on each connection that was not
        // recovered, not just on later ones.
        QCOMPARE(reconnected, 1);

        QStringList late;
        // A listener added after connecting receives the present status once, and none of the
        // earlier ones.
        c.socket.onStatusChange([&](SocketStatus s) { late.append(socketStatusName(s)); });
        QCOMPARE(late, QStringList{"connected"});

        c.control("POST", "/updates", QJsonObject{{"body", QJsonObject{{"t", "test-update"}, {"n", 7}}}});
        c.control("POST", "/ephemeral",
                  QJsonObject{{"payload", QJsonObject{{"type", "activity"}, {"id", "x"}}}});
        QTRY_COMPARE(updates.size(), 1);
        QTRY_COMPARE(ephemerals.size(), 1);
        // An update arrives wrapped, with the posted object under "body" and a "seq" beside it,
        // whereas an ephemeral payload arrives as it was posted, with "id" at the top level.
        QCOMPARE(updates.first().toObject().value("body").toObject().value("n").toInt(), 7);
        QVERIFY(updates.first().toObject().value("seq").toInt() > 0);
        QCOMPARE(ephemerals.first().toObject().value("id").toString(), QStringLiteral("x"));
        c.assertNoSecretLogged();
    }

    void remoteCallRoundTripAndRefusal() {
        Client c(standIn);
        c.start();
        QTRY_VERIFY(c.connected());
        // track() starts the call and keeps its outcome, so the test can go on while the call is
        // pending. An empty error together with done means success, and value may be read only
        // then.
        auto ok = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "echo hello"}}));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->error, QString());
        QCOMPARE(ok->value->toObject().value("stdout").toString(), QStringLiteral("hello\n"));
        QCOMPARE(ok->value->toObject().value("success").toBool(), true);

        // The server's own text, "nope", must not reach the caller, who gets the same fixed
        // message for a refusal.
        c.control("POST", "/rpc-behaviour", QJsonObject{{"behaviour", "refuse"}, {"error", "nope"}});
        auto refused = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "true"}}));
        QTRY_VERIFY(refused->done);
        QCOMPARE(refused->error, QStringLiteral("RPC call failed"));

        // The call is acknowledged here, but the answer cannot be read. That is not reported as an
        // error: the result is a JSON null, which callers have to expect.
        c.control("POST", "/rpc-behaviour", QJsonObject{{"behaviour", "garble"}});
        auto garbled = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "true"}}));
        QTRY_VERIFY(garbled->done);
        QCOMPARE(garbled->error, QString());
        QVERIFY(garbled->value->isNull());
        c.assertNoSecretLogged();
    }

    void machineRemoteCall() {
        Client c(standIn);
        const QJsonObject machine =
            c.control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "box"}}}})
                .toObject();
        const QString machineId = machine.value("id").toString();
        // The constructor registers only the session's key, so the machine's key has to be added
        // by hand before machineRPC can use it.
        c.encryption->initializeMachines(
            {{machineId, decodeBase64Secret(machine.value("dataKey").toString())}});
        c.start();
        QTRY_VERIFY(c.connected());
        auto listing =
            track(c.socket.machineRPC(machineId, "bash", QJsonObject{{"command", "printf machine"}}));
        QTRY_VERIFY(listing->done);
        QCOMPARE(listing->error, QString());
        QCOMPARE(listing->value->toObject().value("stdout").toString(), QStringLiteral("machine"));
        auto unknown = track(c.socket.machineRPC("no-such-machine", "bash", QJsonObject{}));
        // Checked without waiting: the missing key has to end the call before it first suspends,
        // so nothing depends on the server.
        QVERIFY(unknown->done);
        QCOMPARE(unknown->error, QStringLiteral("Machine encryption not found for no-such-machine"));
    }

    void pendingAckFailsWhenTheServerDrops() {
        Client c(standIn);
        c.start();
        QTRY_VERIFY(c.connected());
        // Holding back the acknowledgements keeps the call open long enough for the connection to
        // be dropped underneath it.
        c.control("POST", "/acks", QJsonObject{{"paused", true}});
        auto pending = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "true"}}));
        // Waits until the server holds the call. Dropping the connection sooner could catch the
        // call before it was sent, which is the separate case of a call made while disconnected.
        QTRY_COMPARE(c.control("GET", "/state", QJsonValue()).toObject().value("pausedAcks").toInt(), 1);
        c.control("POST", "/drop", QJsonObject{{"mode", "transport"}});
        QTRY_VERIFY(pending->done);
        // A call already sent fails with the connection and is not sent again, since the server
        // may have carried it out.
        QCOMPARE(pending->error, QStringLiteral("socket has been disconnected"));
        QCOMPARE(c.socket.status(), SocketStatus::Disconnected);
        QVERIFY(c.scheduler.isPending("reconnect"));
    }

    // A server that takes calls and never acknowledges them: each ends with the network time-out, and the
    // answers it sends much later reach nobody.
    void callsToAServerThatNeverAnswersTimeOut() {
        Client c(standIn);
        c.start();
        QTRY_VERIFY(c.connected());
        c.control("POST", "/acks", QJsonObject{{"paused", true}});
        auto call = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "true"}}));
        auto metadata = track(c.socket.emitWithAck(
            "machine-update-metadata", QJsonObject{{"machineId", "m-none"}, {"expectedVersion", 0}}));
        QTRY_COMPARE(c.control("GET", "/state", QJsonValue()).toObject().value("pausedAcks").toInt(), 2);
        // Each call has its own timer of 30000 ms, so two pending calls mean two entries and the
        // timer is fired twice below.
        QCOMPARE(c.scheduler.requested("call-answer"), (QList<int>{30000, 30000}));
        QVERIFY(c.scheduler.fire("call-answer"));
        QVERIFY(c.scheduler.fire("call-answer"));
        QVERIFY(call->done && metadata->done);
        QCOMPARE(call->error, QStringLiteral("Network request timed out"));
        QCOMPARE(metadata->error, QStringLiteral("Network request timed out"));

        c.control("POST", "/acks", QJsonObject{{"paused", false}});
        // Once the count is back to 0 the server has let go of both late answers, so they are out
        // of the way before the next call is made.
        QTRY_COMPARE(c.control("GET", "/state", QJsonValue()).toObject().value("pausedAcks").toInt(), 0);
        auto later = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "printf ok"}}));
        QTRY_VERIFY(later->done);
        QCOMPARE(later->error, QString());
        // The new call must get its own output and not one of the late answers, and the time-outs
        // must have left the connection up.
        QCOMPARE(later->value->toObject().value("stdout").toString(), QStringLiteral("ok"));
        QVERIFY(c.connected());
    }

    void emitWhileDisconnectedIsDeliveredAfterReconnection() {
        Client c(standIn);
        int reconnected = 0;
        c.socket.onReconnected([&] { ++reconnected; });
        c.start();
        QTRY_VERIFY(c.connected());
        c.control("POST", "/drop", QJsonObject{{"mode", "transport"}});
        QTRY_COMPARE(c.socket.status(), SocketStatus::Disconnected);

        auto call = track(c.socket.sessionRPC(c.sessionId, "bash", QJsonObject{{"command", "echo later"}}));
        // Unlike a call caught by the drop, one made while disconnected neither fails nor
        // finishes; it waits for the next connection.
        QVERIFY(!call->done);
        QCOMPARE(c.scheduler.requested("reconnect"), QList<int>{875});
        // Stands for the 875 ms passing. Nothing reconnects until this timer is fired, which is
        // why the check that the call is still open is reliable.
        QVERIFY(c.scheduler.fire("reconnect"));
        QTRY_VERIFY(c.connected());
        QTRY_VERIFY(call->done);
        QCOMPARE(call->error, QString());
        QCOMPARE(call->value->toObject().value("stdout").toString(), QStringLiteral("later\n"));
        QCOMPARE(reconnected, 2); // not recovered: the listeners run again
        // The second attempt goes straight from "disconnected" to "connected": "connecting" is
        // reported for the first attempt only.
        QCOMPARE(c.statuses,
                 (QStringList{"disconnected", "connecting", "connected", "disconnected", "connected"}));
        c.assertNoSecretLogged();
    }

    void recoveredConnectionSkipsReconnectedListeners() {
        Client c(standIn);
        int reconnected = 0;
        c.socket.onReconnected([&] { ++reconnected; });
        QList<QJsonValue> updates;
        c.socket.onMessage("update", [&](const QJsonValue& v) { updates.append(v); });
        c.start();
        QTRY_VERIFY(c.connected());
        c.control("POST", "/updates", QJsonObject{{"body", QJsonObject{{"t", "x"}}}});
        QTRY_COMPARE(updates.size(), 1);
        // With "recover" set the server lets the next connection resume the old one, in contrast
        // to the plain drop in the test above.
        c.control("POST", "/drop", QJsonObject{{"mode", "transport"}, {"recover", true}});
        QTRY_COMPARE(c.socket.status(), SocketStatus::Disconnected);
        // Sent while the client is away: the recovered connection replays it.
        c.control("POST", "/updates", QJsonObject{{"body", QJsonObject{{"t", "missed"}}}});
        // The client is offline until the timer is fired, so the second update cannot have arrived
        // yet.
        QCOMPARE(updates.size(), 1);
        QVERIFY(c.scheduler.fire("reconnect"));
        QTRY_VERIFY(c.connected());
        // Still 1 from the first connection: nothing was missed for good, so listeners that would
        // fetch everything again are not called.
        QCOMPARE(reconnected, 1);
        QTRY_COMPARE(updates.size(), 2);
        QCOMPARE(updates.at(1).toObject().value("body").toObject().value("t").toString(),
                 QStringLiteral("missed"));
        // The replayed update must carry a higher number than the one received before the drop, so
        // that the order of updates survives the gap.
        QVERIFY(updates.at(1).toObject().value("seq").toDouble() >
                updates.at(0).toObject().value("seq").toDouble());
    }

    // Refused by the server: tried again with the usual waits, and in once the server lets it in.
    void refusedHandshakeIsRetried() {
        Client c(standIn);
        // Has to come before start(), since it is the very first handshake that is to be refused.
        c.control("POST", "/refuse-handshakes", QJsonObject{{"count", 1}});
        c.start();
        // A refused handshake ends in Error, whereas losing an established connection gives
        // Disconnected; both leave a reconnect timer pending.
        QTRY_COMPARE(c.socket.status(), SocketStatus::Error);
        QVERIFY(c.scheduler.isPending("reconnect"));
        QCOMPARE(c.statuses, (QStringList{"disconnected", "connecting", "error"}));
        // The refused attempt must not leave a connection open on the server. The close arrives
        // there a little later, hence the wait.
        QTRY_COMPARE(c.liveConnections(), 0);
        QVERIFY(c.scheduler.fire("reconnect"));
        QTRY_VERIFY(c.connected());
        QCOMPARE(c.statuses, (QStringList{"disconnected", "connecting", "error", "connected"}));
        c.assertNoSecretLogged();
    }

    void badTokenIsRefusedAndTriedAgain() {
        Client c(standIn);
        // Bypasses start() to hand over a token the server does not know, with everything else as
        // usual.
        c.socket.initialize({standIn.url(), "not-a-token"}, c.encryption.get());
        QTRY_COMPARE(c.socket.status(), SocketStatus::Error);
        QVERIFY(c.scheduler.isPending("reconnect"));
        QVERIFY(c.scheduler.fire("reconnect"));
        // The status stays Error during a retry, so it cannot show that the second refusal has
        // come. Firing used up the old timer, and a new one appearing is the sign.
        QTRY_VERIFY(c.scheduler.isPending("reconnect"));
        QCOMPARE(c.socket.status(), SocketStatus::Error);
    }

    void serverDisconnectIsRetried() {
        Client c(standIn);
        c.start();
        QTRY_VERIFY(c.connected());
        // Here the server ends the connection on purpose instead of cutting the transport; the
        // client must schedule a retry all the same.
        c.control("POST", "/drop", QJsonObject{{"mode", "server"}});
        QTRY_COMPARE(c.socket.status(), SocketStatus::Disconnected);
        QVERIFY(c.scheduler.isPending("reconnect"));
        QVERIFY(c.scheduler.fire("reconnect"));
        QTRY_VERIFY(c.connected());
        c.assertNoSecretLogged();
    }

    void requestCarriesTheStoredToken() {
        Client c(standIn);
        // Before initialize() the request fails on the missing setup. After start() it gets
        // further and fails on the empty storage, even though the channel itself was given a
        // token.
        QCOMPARE(requestError(c.socket), QStringLiteral("SyncSocket not initialized"));
        c.start();
        QCOMPARE(requestError(c.socket), QStringLiteral("No authentication credentials"));

        // The token is read from storage on each call, not from the channel's configuration.
        QVERIFY(QCoro::waitFor(c.storage.setCredentials({"stale", c.account.secret})));
        // A refusal by the server comes back as a response with its status and not as an
        // exception, so callers have to look at the status.
        QCOMPARE(QCoro::waitFor(c.socket.request("/v1/account/profile", {})).status, 401);
        QVERIFY(QCoro::waitFor(c.storage.setCredentials({c.account.token, c.account.secret})));
        const HttpResponse profile = QCoro::waitFor(c.socket.request("/v1/account/profile", {}));
        QCOMPARE(profile.status, 200);
        QCOMPARE(profile.json()->toObject().value("id").toString(), c.account.id);
        // A caller's header of the same name wins.
        ApiSocket::RequestOptions options;
        // The storage holds a valid token at this point, so a 401 can only mean that the caller's
        // header replaced the stored one.
        options.headers = {{"Authorization", "Bearer wrong"}};
        QCOMPARE(QCoro::waitFor(c.socket.request("/v1/account/profile", options)).status, 401);
    }
};

QTEST_GUILESS_MAIN(RealtimeChannelTest)
#include "test_realtime_channel.moc"
