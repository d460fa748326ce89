#include "agents/agent_transport.h"
#include "standin.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::agents;
using namespace tandry::testing;

// A chat through the stand-in server's relay and through the stand-in's scripted gateways, over real sockets.
class AgentChatEndToEnd : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;
    std::unique_ptr<AgentTransport> transport;

    QJsonObject gateway(const QString& kind, const QJsonValue& script) {
        return standIn.control("POST", "/control/gateways", QJsonObject{{"kind", kind}, {"script", script}})
            .toObject();
    }
    QJsonObject gatewayLog(const QJsonObject& gateway) {
        return standIn.control("GET", "/control/gateways/" + gateway.value("id").toString()).toObject();
    }
    int serverTurns() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent")
            .toObject()
            .value("turns")
            .toArray()
            .size();
    }
    AgentChatResult send(const SendOptions& options) {
        return QCoro::waitFor(transport->sendAgentMessage(options));
    }

    static QJsonObject delta(const QString& text) {
        return {{"type", "event"},
                {"event", "chat"},
                {"payload", QJsonObject{{"state", "delta"}, {"message", text}}}};
    }
    static QJsonObject finished() {
        return {{"type", "event"}, {"event", "chat"}, {"payload", QJsonObject{{"state", "final"}}}};
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void init() {
        account = standIn.createAccount();
        AgentTransport::Dependencies deps;
        deps.network = standIn.network();
        deps.serverUrl = [this] {
            return standIn.url();
        };
        deps.credentials = [this] {
            return AuthCredentials{account.token, account.secret};
        };
        deps.openClaw.timeoutMs = 1500;
        transport = std::make_unique<AgentTransport>(deps);
    }

    void throughTheServer() {
        SendOptions options;
        options.message = "hello relay";
        options.machineId = "m-1";
        options.gatewayType = "tui";
        const AgentChatResult result = send(options);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.reply.value_or(""), QString("Echo: hello relay"));
        QVERIFY(!result.replyId.isEmpty());
        QVERIFY(!result.direct);
        const QJsonObject turn = standIn.control("GET", "/control/accounts/" + account.id + "/agent")
                                     .toObject()
                                     .value("turns")
                                     .toArray()
                                     .first()
                                     .toObject();
        QCOMPARE(turn.value("machineId").toString(), QString("m-1"));
        QCOMPARE(turn.value("gatewayType").toString(), QString("tui"));
    }

    void serverErrorsKeepTheirText() {
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/script",
                        QJsonObject{{"turns", QJsonArray{QJsonObject{{"status", 503},
                                                                     {"error", "Agent not connected"}}}}});
        SendOptions options;
        options.message = "x";
        QCOMPARE(send(options).error, QString("Agent not connected"));
    }

    void throughAnHttpGateway() {
        const QJsonObject http = gateway("http", QJsonObject{{"reply", "from gateway"}});
        SendOptions options;
        options.message = "hi gateway";
        options.gatewayUrl = http.value("url").toString() + "/";
        const AgentChatResult result = send(options);
        QCOMPARE(result.reply.value_or(""), QString("from gateway"));
        QVERIFY(result.direct);
        QCOMPARE(gatewayLog(http).value("received").toArray(), (QJsonArray{"hi gateway"}));
        QCOMPARE(serverTurns(), 0);
    }

    void aGatewayThatCutsOffIsNotRepeatedOnTheServer() {
        const QJsonObject http = gateway("http", QJsonObject{{"cut", true}});
        SendOptions options;
        options.message = "once";
        options.gatewayUrl = http.value("url").toString();
        QCOMPARE(send(options).error, QString("Gateway request failed"));
        QCOMPARE(gatewayLog(http).value("received").toArray().size(), 1);
        QCOMPARE(serverTurns(), 0);
    }

    void aGoneGatewayLeavesTheMessageToTheServer() {
        const QJsonObject http = gateway("http", QJsonObject{{"reply", "never"}});
        standIn.control("DELETE", "/control/gateways/" + http.value("id").toString());
        SendOptions options;
        options.message = "fallback";
        options.gatewayUrl = http.value("url").toString();
        const AgentChatResult result = send(options);
        QCOMPARE(result.reply.value_or(""), QString("Echo: fallback"));
        QCOMPARE(serverTurns(), 1);
    }

    void openClawStreams() {
        const QJsonObject claw = gateway(
            "openclaw", QJsonObject{{"token", "gw-secret"},
                                    {"afterChat", QJsonArray{delta("Hel"), delta("lo"), finished()}}});
        SendOptions options;
        options.message = "hi claw";
        options.gatewayType = "openclaw";
        options.gatewayUrl = claw.value("url").toString().replace("ws://", "http://");
        options.openclawGatewayToken = " gw-secret ";
        const AgentChatResult result = send(options);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.reply.value_or(""), QString("Hello"));
        const QJsonObject log = gatewayLog(claw);
        QCOMPARE(log.value("received").toArray(), (QJsonArray{"hi claw"})); // once, whatever the connects
        const QJsonObject connect = log.value("frames").toArray().first().toObject();
        QCOMPARE(connect.value("method").toString(), QString("connect"));
        QCOMPARE(connect.value("params").toObject().value("scopes").toArray(),
                 (QJsonArray{"operator.read", "operator.write"}));
        QCOMPARE(serverTurns(), 0);
    }

    void openClawWithoutChallengeConnectsAfterItsDelay() {
        const QJsonObject claw =
            gateway("openclaw",
                    QJsonObject{{"challenge", false}, {"afterChat", QJsonArray{delta("ok"), finished()}}});
        SendOptions options;
        options.message = "m";
        options.gatewayType = "openclaw";
        options.gatewayUrl = claw.value("url").toString();
        QCOMPARE(send(options).reply.value_or(""), QString("ok"));
    }

    void openClawCloseAfterPartialTextEndsWithIt() {
        const QJsonObject claw = gateway(
            "openclaw", QJsonObject{{"afterChat", QJsonArray{delta("Part"), QJsonObject{{"close", true}}}}});
        SendOptions options;
        options.message = "m";
        options.gatewayType = "openclaw";
        options.gatewayUrl = claw.value("url").toString();
        QElapsedTimer clock;
        clock.start();
        const AgentChatResult result = send(options);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.reply.value_or(""), QString("Part"));
        QVERIFY(clock.elapsed() < 1500); // not held until the time limit
        QCOMPARE(serverTurns(), 0);
    }

    void openClawThatStallsEndsWithWhatStreamedAndTheTimeout() {
        const QJsonObject claw = gateway(
            "openclaw", QJsonObject{{"afterChat", QJsonArray{delta("so far"), QJsonObject{{"hang", true}}}}});
        SendOptions options;
        options.message = "m";
        options.gatewayType = "openclaw";
        options.gatewayUrl = claw.value("url").toString();
        const AgentChatResult result = send(options);
        QCOMPARE(result.error, QString("OpenClaw gateway timeout"));
        QCOMPARE(result.reply.value_or(""), QString("so far"));
        QCOMPARE(serverTurns(), 0);
    }

    void openClawRefusingTheTokenLeavesTheMessageToTheServer() {
        const QJsonObject claw = gateway("openclaw", QJsonObject{{"token", "right"}});
        SendOptions options;
        options.message = "to server";
        options.gatewayType = "openclaw";
        options.gatewayUrl = claw.value("url").toString();
        options.openclawGatewayToken = "wrong";
        const AgentChatResult result = send(options);
        QCOMPARE(result.reply.value_or(""), QString("Echo: to server"));
        QVERIFY(gatewayLog(claw).value("received").toArray().isEmpty());
        QCOMPARE(serverTurns(), 1);
    }

    void gatewayAddressesRoundTrip() {
        QVERIFY(!QCoro::waitFor(transport->getAgentGatewayUrl("mac", "openclaw")));
        QCOMPARE(QCoro::waitFor(transport->setAgentGatewayUrl("mac", " ws://127.0.0.1:18789 ", "openclaw")),
                 QString());
        QCOMPARE(QCoro::waitFor(transport->getAgentGatewayUrl("mac", "openclaw")).value_or(""),
                 QString("ws://127.0.0.1:18789"));
        QVERIFY(!QCoro::waitFor(transport->getAgentGatewayUrl("mac", "tui")));
        QCOMPARE(QCoro::waitFor(transport->setAgentGatewayUrl("mac", "not a url", "tui")),
                 QString("Invalid gateway URL"));
        QCOMPARE(QCoro::waitFor(transport->setAgentGatewayUrl("mac", "", "openclaw")), QString());
        QVERIFY(!QCoro::waitFor(transport->getAgentGatewayUrl("mac", "openclaw")));
    }
};

QTEST_GUILESS_MAIN(AgentChatEndToEnd)
#include "test_agent_chat_e2e.moc"
