#include "agents/agents_client.h"
#include "connection/tests/support/no_keychain.h"
#include "rooms/rooms_service.h"
#include "rooms/rooms_storage.h"
#include "standin.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::agents;
using namespace tandry::rooms;
using namespace tandry::testing;

namespace {

// One device as the program wires it: Rooms reaches agents through the agents' transport.
struct Device : RoomsFixture {
    NoKeychain keychain; // the gateway token stays in the 0600 file of the device's folder
    FakeScheduler timers;
    RoomsService service;
    // Declared last and so destroyed first, while the keychain and the storage it has pointers to
    // still exist.
    std::unique_ptr<AgentsClient> agents;

    Device(StandIn& standIn, const AuthCredentials& credentials)
        : service(RoomsService::Dependencies{standIn.network(), [&standIn] { return standIn.url(); }, &rooms,
                                             &timers, nullptr, Backoff(BackoffOptions{{}, 50, {}, {}}),
                                             QTimeZone::utc(), "device", 20000}) {
        AgentsClient::Dependencies deps;
        deps.network = standIn.network();
        deps.serverUrl = [&standIn] {
            return standIn.url();
        };
        deps.credentials = [credentials] {
            return std::optional<AuthCredentials>(credentials);
        };
        deps.threads = &rooms;
        deps.secrets.fallbackDir = folder.path();
        deps.secrets.keychain = &keychain;
        // Each of these limits is shorter than the 15000 ms that sendAndWait() allows, so one of
        // them running out shows as the agent's failure before the wait gives up.
        deps.transport.gateway.connectTimeoutMs = 5000;
        deps.transport.gateway.replyTimeoutMs = 10000;
        deps.transport.openClaw.timeoutMs = 10000;
        agents = std::make_unique<AgentsClient>(deps);
        // The sender is handed over before start(), so the service can reach agents from its first
        // moment.
        service.setAgentSend(agents->roomsSender());
        service.start(credentials);
    }

    // Returns the thread id of the new agent. Entries of `gateway` replace defaults with the same
    // key, since insert() overwrites: {"gatewayType", "openclaw"} takes the place of "tui", while
    // "gatewayUrl" is simply added.
    QString addAgent(const QString& name, const QJsonObject& gateway = {}) {
        QJsonObject fields{
            {"name", name}, {"machineId", "local"}, {"gatewayType", "tui"}, {"engine", "claude"}};
        for (auto it = gateway.begin(); it != gateway.end(); ++it)
            fields.insert(it.key(), it.value());
        return rooms.createAgent(fields).value("threadId").toString();
    }
    // Sends and waits for the dispatch to end, letting any retry it asks for happen at once.
    void sendAndWait(const QString& thread, const QString& text) {
        now += 1000;
        service.dispatch().send(thread, text);
        // A dispatch that waits for its retry does not end by itself, because the fake timer runs
        // only when fired here; a pending retry therefore ends the wait as well.
        QTRY_VERIFY_WITH_TIMEOUT(!service.dispatch().isRunning(thread) || timers.isPending("rooms-retry"),
                                 15000);
        // fire() returns false once no retry is pending, which ends the loop. The wait starts anew
        // after each retry, so 15000 ms is the limit of one attempt, not of the whole send.
        while (timers.fire("rooms-retry"))
            QTRY_VERIFY_WITH_TIMEOUT(!service.dispatch().isRunning(thread) || timers.isPending("rooms-retry"),
                                     15000);
    }
    // Gives the message contents in stored order, the user's and the agent's alike. An unknown
    // thread gives an empty list, and a message without content keeps its place as an empty
    // string.
    QStringList texts(const QString& threadId) const {
        QStringList out;
        if (const auto thread = rooms.thread(threadId))
            for (const QJsonValue& message : thread->value("messages").toArray())
                out.append(message.toObject().value("content").toString());
        return out;
    }
};

} // namespace

class RoomsThroughAgents : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;

    QJsonObject relayState() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent").toObject();
    }
    QJsonArray serverTurns() { return relayState().value("turns").toArray(); }
    // Sets the replies of the account's coming turns, one entry per turn and in order.
    void script(const QJsonArray& turns) {
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/script",
                        QJsonObject{{"turns", turns}});
    }
    // The returned object carries the "id" that later control calls need and the "url" to give to
    // an agent.
    QJsonObject gateway(const QString& kind, const QJsonValue& gatewayScript) {
        return standIn
            .control("POST", "/control/gateways", QJsonObject{{"kind", kind}, {"script", gatewayScript}})
            .toObject();
    }
    QJsonArray gatewayReceived(const QJsonObject& gateway) {
        return standIn.control("GET", "/control/gateways/" + gateway.value("id").toString())
            .toObject()
            .value("received")
            .toArray();
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void init() { account = standIn.createAccount(); }

    // Without a gateway the server's relay runs the turn: the scripted reply reaches the thread, and an
    // answer lost on the way back is asked again under the same request id, so the agent runs once.
    void scriptedRepliesReachTheThreadThroughTheServer() {
        Device device(standIn, {account.token, account.secret});
        const QString thread = device.addAgent("Coder");
        // The second entry runs the turn but withholds its answer, which forces the client to ask
        // again.
        script({QJsonObject{{"reply", "Scripted hello"}},
                QJsonObject{{"reply", "Made it"}, {"dropAnswer", true}}});
        device.sendAndWait(thread, "hi there");
        QCOMPARE(device.texts(thread), QStringList({"hi there", "Scripted hello"}));
        const QJsonObject turn = serverTurns().first().toObject();
        QVERIFY(turn.value("message").toString().contains("hi there"));
        // isNull() is false for a missing key, so the server has to report an explicit null,
        // although the agent was created with the machine "local".
        QVERIFY(turn.value("machineId").isNull()); // this computer
        QCOMPARE(turn.value("gatewayType").toString(), QString("tui"));
        QVERIFY(!turn.value("requestId").toString().isEmpty());

        device.sendAndWait(thread, "are you there");
        // One call for the first message and two for the second, whose first answer was dropped,
        // make 3 calls; the repeated one starts no new turn, so there are 2 turns.
        QCOMPARE(relayState().value("calls").toInt(), 3);
        QCOMPARE(serverTurns().size(), 2);
        QCOMPARE(device.texts(thread).count("Made it"), 1);
    }

    // A gateway on this computer answers directly; one that is gone leaves the message to the server.
    void aLocalGatewayFirstThenTheServer() {
        Device device(standIn, {account.token, account.secret});
        const QJsonObject http = gateway("http", QJsonObject{{"reply", "from the gateway"}});
        const QString direct = device.addAgent("Coder", {{"gatewayUrl", http.value("url")}});
        device.sendAndWait(direct, "build please");
        QCOMPARE(device.texts(direct).last(), QString("from the gateway"));
        QCOMPARE(gatewayReceived(http).size(), 1);
        QVERIFY(gatewayReceived(http).first().toString().contains("build please"));
        QCOMPARE(serverTurns().size(), 0);

        const QJsonObject gone = gateway("http", QJsonObject{{"reply", "never"}});
        // The gateway is removed before the agent is created, but its URL stays in `gone`, so the
        // agent dials an address where nothing answers.
        standIn.control("DELETE", "/control/gateways/" + gone.value("id").toString());
        const QString fallback = device.addAgent("Pi", {{"gatewayUrl", gone.value("url")}});
        script({QJsonObject{{"reply", "the server answered"}}});
        device.sendAndWait(fallback, "anyone?");
        QCOMPARE(device.texts(fallback).last(), QString("the server answered"));
        // The count covers both agents of the account: the direct message added 0 turns and the
        // fallback 1.
        QCOMPARE(serverTurns().size(), 1);
    }

    // A gateway that had the message and then failed with words that read like a network failure: the failure
    // shows, and the message goes neither to the gateway again nor to the server.
    void aGatewayThatHadTheMessageIsNeverAskedAgain() {
        Device device(standIn, {account.token, account.secret});
        const QJsonObject claw = gateway(
            "openclaw",
            QJsonObject{{"afterChat", QJsonArray{QJsonObject{{"type", "res"},
                                                             {"id", "late"},
                                                             {"ok", false},
                                                             {"error", "upstream connection reset"}}}}});
        const QString thread =
            device.addAgent("Claw", {{"gatewayType", "openclaw"}, {"gatewayUrl", claw.value("url")}});
        device.sendAndWait(thread, "deploy it");
        // sendAndWait() has already fired any retry that was asked for, so a second delivery would
        // show here as 2.
        QCOMPARE(gatewayReceived(claw).size(), 1);
        QCOMPARE(serverTurns().size(), 0);
        QVERIFY(device.texts(thread).last().contains("upstream connection reset"));
    }
};

// The test class is declared in a .cpp, so its meta-object code has to be included below from the
// generated .moc.
QTEST_GUILESS_MAIN(RoomsThroughAgents)
#include "test_rooms_through_agents.moc"
