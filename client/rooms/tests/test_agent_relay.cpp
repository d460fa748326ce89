/*
 * Checks how the outcome of an agent call becomes a response, and whether the error text in it
 * leads to another attempt. The decoders are fed a status and a body directly, while the transport
 * cases run a real relay against local sockets and a host name that cannot resolve. The remaining
 * cases cover malformed activity and inbox answers and the growing pause between idle polls.
 * Retrying is decided from the error text alone, so the exact wording in the tables matters.
 */
#include "rooms/activity_poller.h"
#include "rooms/agent_relay.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

using namespace tandry::rooms;

class AgentRelayTest : public QObject {
    Q_OBJECT

private slots:
    void chatAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reply"); // "<none>" for no reply
        QTest::addColumn<QString>("replyId");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("retried"); // whether dispatch tries the call again
        QTest::newRow("reply") << 200 << QByteArray("{\"reply\":\"Hi\",\"replyId\":\"r1\"}") << true << "Hi"
                               << "r1"
                               << "" << false;
        // A null reply is a successful turn without text, which must stay distinct from a failed
        // call: `ok` is true and the optional is empty.
        QTest::newRow("null reply") << 200 << QByteArray("{\"reply\":null}") << true << "<none>"
                                    << ""
                                    << "" << false;
        QTest::newRow("error text") << 503 << QByteArray("{\"error\":\"Gateway down\"}") << false << "<none>"
                                    << ""
                                    << "Gateway down" << false;
        // When the body offers no usable error text, the message is built from the status, so 503
        // with "<html>" gives "Agent chat failed: 503". An empty error string takes the same path
        // in the next row.
        QTest::newRow("no JSON") << 503 << QByteArray("<html>") << false << "<none>"
                                 << ""
                                 << "Agent chat failed: 503" << false;
        QTest::newRow("empty error") << 500 << QByteArray("{\"error\":\"\"}") << false << "<none>"
                                     << ""
                                     << "Agent chat failed: 500" << false;
        // An answer broken off on the way: the turn may have run, so it is asked again under the same id.
        QTest::newRow("cut off") << 200 << QByteArray("{\"rep") << false << "<none>"
                                 << ""
                                 << "Network request failed: the answer was cut off" << true;
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << false << "<none>"
                                       << ""
                                       << "Network request failed: the answer was cut off" << true;
    }
    void chatAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const AgentResponse response = decodeAgentChatAnswer(status, body);
        QTEST(response.ok, "ok");
        // The placeholder keeps a missing reply apart from an empty one, which would otherwise
        // compare equal in the table.
        QTEST(response.reply.value_or("<none>"), "reply");
        QTEST(response.replyId, "replyId");
        QTEST(response.error, "error");
        QTEST(isRetryableError(response.error), "retried");
    }

    // A call that never got an answer (no such host, nobody listening) is a network failure, tried again
    // under the same request id; one that ran out of time is not.
    void transportFailuresAreNetworkFailures_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("retried");
        // The .invalid top-level domain is reserved and never resolves, so this row fails at name
        // lookup without depending on any real host.
        QTest::newRow("no such host") << "http://no-such-host.invalid"
                                      << "Network request failed" << true;
        QTest::newRow("refused") << "refused"
                                 << "Network request failed" << true;
        QTest::newRow("silent") << "silent"
                                << "Network request timed out" << false;
    }
    void transportFailuresAreNetworkFailures() {
        QFETCH(QString, server);
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        // The port has to be read before the server may be closed below, since a closed QTcpServer
        // reports port 0. For "refused" the address then names a port that was free a moment ago
        // and has no listener.
        const QString local = "http://127.0.0.1:" + QString::number(listening.serverPort());
        if (server == u"refused")
            listening.close();
        // In the "silent" case the server stays open but nothing reads or answers, so the
        // connection succeeds and the call can end only by running out of time.
        const QString address = server == u"refused" || server == u"silent" ? local : server;
        QNetworkAccessManager network;
        AgentRelay relay({&network, [address] { return address; },
                          [] {
                              return tandry::AuthCredentials{"token", "secret"};
                          },
                          300});
        AgentRequest request;
        request.message = "hi";
        request.requestId = "req-1";
        // waitFor spins the event loop until the coroutine finishes, which keeps the relay, the
        // request and the network manager alive for the whole call.
        const AgentResponse response = QCoro::waitFor(relay.chat(request));
        QVERIFY(!response.ok);
        QTEST(response.error, "error");
        QTEST(isRetryableError(response.error), "retried");
    }

    void activityAndInbox() {
        const AgentActivity busy = decodeAgentActivity(
            200, "{\"steps\":[{\"kind\":\"read\",\"text\":\"a\"},\"junk\"],\"done\":false}");
        // The string "junk" is not an object and is skipped without spoiling the valid step beside
        // it.
        QCOMPARE(busy.steps.size(), 1);
        QVERIFY(!busy.done);
        QVERIFY(
            decodeAgentActivity(200, "{\"steps\":\"x\",\"done\":\"no\"}").done); // only false means working
        // A failed status overrides the body: although it says done is false, the activity counts
        // as finished.
        QVERIFY(decodeAgentActivity(500, "{\"steps\":[{}],\"done\":false}").done);
        QVERIFY(decodeAgentActivity(200, "oops").steps.isEmpty());

        const QList<InboxReply> replies =
            decodeInboxReplies(200, "{\"replies\":[{\"replyId\":\"r1\",\"threadId\":\"t\",\"agentId\":\"a\","
                                    "\"reply\":\"x\"},{\"threadId\":\"t\"},3,"
                                    "{\"replyId\":\"r2\"}]}");
        // Only objects with a replyId survive, so of the four elements r1 and r2 remain. r2 has no
        // threadId, which is allowed and reads as empty.
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies[0].threadId, QStringLiteral("t"));
        QVERIFY(replies[1].threadId.isEmpty());
        QVERIFY(decodeInboxReplies(401, "{\"replies\":[{\"replyId\":\"r1\"}]}").isEmpty());
        QVERIFY(decodeInboxReplies(200, "{\"replies\":{}}").isEmpty());
    }

    void activityPollsBackOffWhileIdle() {
        // The delay doubles from 3600 and is capped at 15000: the fourth would be 28800 and is
        // cut. The sixtieth checks that a long idle time does not overflow the doubling.
        QCOMPARE(ActivityPoller::idleDelayMs(1), 3600);
        QCOMPARE(ActivityPoller::idleDelayMs(2), 7200);
        QCOMPARE(ActivityPoller::idleDelayMs(3), 14400);
        QCOMPARE(ActivityPoller::idleDelayMs(4), 15000);
        QCOMPARE(ActivityPoller::idleDelayMs(60), 15000);
    }
};

QTEST_GUILESS_MAIN(AgentRelayTest)
#include "test_agent_relay.moc"
