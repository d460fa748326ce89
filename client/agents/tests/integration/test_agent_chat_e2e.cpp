#include "agents/agent_chat_model.h"
#include "agents/agent_transport.h"
#include "agents/agents_client.h"
#include "agents/gateway_config_model.h"
#include "connection/tests/support/no_keychain.h"
#include "rooms/rooms_storage.h"
#include "standin.h"
#include "store/key_value_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::agents;
using namespace tandry::testing;

// A chat through the stand-in server's relay and through the stand-in's scripted gateways, over real sockets.
class AgentChatEndToEnd : public QObject {
    Q_OBJECT
    StandIn standIn;
    // Replaced before each test. The callbacks given to the transport and the client read it when
    // called, so they use the current one.
    StandIn::Account account;
    std::unique_ptr<AgentTransport> transport;

    // Starts a gateway that follows the script. The tests use "url" of the returned object to
    // reach it, and "id" to read its log or to remove it.
    QJsonObject gateway(const QString& kind, const QJsonValue& script) {
        return standIn.control("POST", "/control/gateways", QJsonObject{{"kind", kind}, {"script", script}})
            .toObject();
    }
    QJsonObject gatewayLog(const QJsonObject& gateway) {
        return standIn.control("GET", "/control/gateways/" + gateway.value("id").toString()).toObject();
    }
    // Messages the relay took for this account. 0 proves that a message to a gateway was not sent
    // to the server as well.
    int serverTurns() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent")
            .toObject()
            .value("turns")
            .toArray()
            .size();
    }
    // Runs the event loop until the coroutine ends, so a test reads as plain steps while the
    // sockets work.
    AgentChatResult send(const SendOptions& options) {
        return QCoro::waitFor(transport->sendAgentMessage(options));
    }

    // One piece of streamed text. The client joins the pieces: "Hel" and "lo" arrive as the reply
    // "Hello".
    static QJsonObject delta(const QString& text) {
        return {{"type", "event"},
                {"event", "chat"},
                {"payload", QJsonObject{{"state", "delta"}, {"message", text}}}};
    }
    // Ends the stream and carries no text of its own, so the reply must come from the deltas
    // before it.
    static QJsonObject finished() {
        return {{"type", "event"}, {"event", "chat"}, {"payload", QJsonObject{{"state", "final"}}}};
    }
    // The auth tokens the gateway was offered, one per connect request ("" for none).
    QStringList offeredTokens(const QJsonObject& gateway) {
        QStringList tokens;
        // Other frames are skipped. A connect request without an auth object still adds an entry,
        // because a missing JSON value reads as an empty string; callers can therefore count the
        // attempts as well as the tokens.
        for (const QJsonValue& frame : gatewayLog(gateway).value("frames").toArray())
            if (frame.toObject().value("method").toString() == u"connect")
                tokens.append(frame.toObject()
                                  .value("params")
                                  .toObject()
                                  .value("auth")
                                  .toObject()
                                  .value("token")
                                  .toString());
        return tokens;
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void init() {
        // A new account starts without turns and without stored gateway addresses, which the exact
        // counts below rely on.
        account = standIn.createAccount();
        AgentTransport::Dependencies deps;
        deps.network = standIn.network();
        deps.serverUrl = [this] {
            return standIn.url();
        };
        deps.credentials = [this] {
            return AuthCredentials{account.token, account.secret};
        };
        // Short, so that the stalled gateway ends its test soon. The test of a closed connection
        // measures against the same 1500 ms.
        deps.openClaw.timeoutMs = 1500;
        transport = std::make_unique<AgentTransport>(deps);
    }

    // Without a gateway address the message goes to the relay. The turn recorded there must name
    // the machine and the gateway type, since these are what the server has to choose an agent by.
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

    // The relay is told to answer 503 with a text, and that text must reach the caller as it is,
    // not a general message.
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
        // The extra slash checks that an address typed with one at its end still reaches the
        // gateway.
        options.gatewayUrl = http.value("url").toString() + "/";
        const AgentChatResult result = send(options);
        QCOMPARE(result.reply.value_or(""), QString("from gateway"));
        QVERIFY(result.direct);
        QCOMPARE(gatewayLog(http).value("received").toArray(), (QJsonArray{"hi gateway"}));
        QCOMPARE(serverTurns(), 0);
    }

    // The gateway takes the message and then closes without an answer. The agent may already be
    // working on it, so the client must report an error: one message at the gateway, none at the
    // relay.
    void aGatewayThatCutsOffIsNotRepeatedOnTheServer() {
        const QJsonObject http = gateway("http", QJsonObject{{"cut", true}});
        SendOptions options;
        options.message = "once";
        options.gatewayUrl = http.value("url").toString();
        QCOMPARE(send(options).error, QString("Gateway request failed"));
        QCOMPARE(gatewayLog(http).value("received").toArray().size(), 1);
        QCOMPARE(serverTurns(), 0);
    }

    // The opposite case: the gateway is removed before the message is sent, so nothing can have
    // arrived and the relay may take it without a risk of doubling.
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
        // The address is given with http instead of ws, and the token with spaces around it. The
        // connection must still succeed, so the client has to adapt both.
        options.gatewayUrl = claw.value("url").toString().replace("ws://", "http://");
        options.openclawGatewayToken = " gw-secret ";
        const AgentChatResult result = send(options);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.reply.value_or(""), QString("Hello"));
        const QJsonObject log = gatewayLog(claw);
        QCOMPARE(log.value("received").toArray(), (QJsonArray{"hi claw"})); // once, whatever the connects
        // The connect request must be the first frame and ask for just these two scopes.
        const QJsonObject connect = log.value("frames").toArray().first().toObject();
        QCOMPARE(connect.value("method").toString(), QString("connect"));
        QCOMPARE(connect.value("params").toObject().value("scopes").toArray(),
                 (QJsonArray{"operator.read", "operator.write"}));
        QCOMPARE(serverTurns(), 0);
    }

    // This gateway never sends its challenge. The client must stop waiting for one and connect by
    // itself, well within the 1500 ms limit.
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

    // A close after some text counts as the end of the reply: the text is returned without an
    // error, and the relay is not asked.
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

    // Here the connection stays open but silent, so the time limit ends it. The result carries
    // both the error and the text so far, and the message is not repeated through the relay.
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

    // The token is refused at connect, before the chat message is sent. The gateway's empty list
    // of received messages shows this, and it is why the relay may take over.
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

    // The server names the gateway a chat (or a Rooms agent without a token of its own) reaches; the
    // device's gateway token goes there only once the user approved that address or saved it in the gateway
    // form. Until then the gateway is offered no token.
    void theDeviceTokenGoesOnlyWhereTheUserAllowed() {
        const QJsonObject claw =
            gateway("openclaw",
                    QJsonObject{{"token", "gw-secret"}, {"afterChat", QJsonArray{delta("ok"), finished()}}});
        const QString address = claw.value("url").toString();
        // Stored on the server under the machine "local", from where the chat model later gets it.
        // The address thus comes from the server and not from this device's user.
        QCOMPARE(QCoro::waitFor(transport->setAgentGatewayUrl("local", address, "openclaw")), QString());

        QTemporaryDir folder;
        KeyValueStore values(folder.path(), "default");
        RoomsStorage threads(values, RoomsClock{});
        NoKeychain noKeychain;
        // Stands for the saved list of approved addresses. The client reaches it through callbacks
        // that hold references, so it is declared before the client and outlives it.
        QStringList trusted;
        AgentsClient::Dependencies deps;
        deps.network = standIn.network();
        deps.serverUrl = [this] {
            return standIn.url();
        };
        deps.credentials = [this] {
            return std::optional<AuthCredentials>(AuthCredentials{account.token, account.secret});
        };
        deps.threads = &threads;
        deps.trustedGateways = [&] {
            return trusted;
        };
        deps.setTrustedGateways = [&](const QStringList& addresses) {
            trusted = addresses;
        };
        deps.secrets.fallbackDir = folder.path();
        // Takes the place of the system keychain, so the test neither reads nor changes the
        // secrets of the machine it runs on.
        deps.secrets.keychain = &noKeychain;
        deps.transport.openClaw.timeoutMs = 1500;
        AgentsClient agents(deps);
        agents.setGatewayToken("gw-secret");

        AgentChatModel chat;
        chat.setAgents(&agents);
        chat.setRouteParams({{"gatewayType", "openclaw"}});
        // The model asks the server for the address, so it arrives some time after the route is
        // set.
        QTRY_COMPARE_WITH_TIMEOUT(chat.gatewayUrl(), address, 10000);
        QSignalSpy question(&chat, &AgentChatModel::gatewayTokenQuestion);
        // False means the message is held back: the model first asks whether this address may have
        // the token.
        QVERIFY(!chat.send("first"));
        QCOMPARE(question.size(), 1);
        QCOMPARE(question.first().first().toString(), address);
        // Refusing the token does not drop the message. It is sent now without one, which is why
        // the test waits for sending to end.
        QVERIFY(chat.answerGatewayTokenQuestion(false));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.sending(), 10000);
        QVERIFY(chat.send("second")); // refused once: not asked again
        QTRY_VERIFY_WITH_TIMEOUT(!chat.sending(), 10000);
        QCOMPARE(question.size(), 1);

        rooms::AgentRequest request;
        request.message = "from rooms";
        request.gatewayType = "openclaw";
        request.gatewayUrl = address;
        bool answered = false;
        // A Rooms request takes another path to the same gateway and has no token of its own. It
        // must not be given the device's token either.
        agents.roomsSender()(request, [&](rooms::AgentResponse) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        const QStringList offered = offeredTokens(claw); // a connect request per message, or more
        // Two chat messages and one from Rooms make at least three connects. Without this check
        // the next one would also pass on an empty list.
        QVERIFY(offered.size() >= 3);
        QCOMPARE(offered.count(QString()), offered.size());
        QVERIFY(gatewayLog(claw).value("received").toArray().isEmpty()); // it wants its token

        // Saved in the gateway form by this device's user: the token goes there from now on.
        GatewayConfigModel form;
        form.setAgents(&agents);
        form.setVariant("openclaw");
        // Choosing a machine starts a load, and saving waits until it is over so that the loaded
        // value cannot interfere with the new one.
        form.selectMachine("local");
        QTRY_VERIFY_WITH_TIMEOUT(!form.loading(), 10000);
        form.save(address);
        QTRY_VERIFY_WITH_TIMEOUT(!form.saving(), 10000);
        QVERIFY(chat.send("third"));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.sending(), 10000);
        // Still the single question from the start: saving the address in the form counts as
        // consent.
        QCOMPARE(question.size(), 1);
        QCOMPARE(offeredTokens(claw).last(), QString("gw-secret"));
        // Only "third" is listed, since the earlier messages came without the token and were
        // turned away at connect.
        QCOMPARE(gatewayLog(claw).value("received").toArray(), (QJsonArray{"third"}));
        QCOMPARE(chat.messages().last().toMap().value("content").toString(), QString("ok"));
    }

    // Addresses are stored per machine and gateway type: saving one for "openclaw" leaves "tui"
    // unset. Spaces around an address are removed, text that is no address is refused with a
    // message, and an empty address deletes the entry.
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
