#include "agents/agent_chat_model.h"
#include "agents/agents_client.h"
#include "rooms/rooms_storage.h"
#include "store/key_value_store.h"
#include "support/fake_http.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <coroutine>
#include <deque>

using namespace tandry;
using namespace tandry::agents;
using testing::FakeHttp;
using Step = FakeHttp::Step;

namespace {

// A keychain whose calls wait until the test lets them finish, in whatever order it picks, as keychain jobs
// may.
class HeldKeychain : public Keychain {
public:
    struct Held {
        HeldKeychain* keychain;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { keychain->held.push_back(handle); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<Answer> read(QString, QString key) override {
        co_await Held{this};
        if (!stored.contains(key))
            co_return Answer{Outcome::EntryNotFound, {}};
        co_return Answer{Outcome::Ok, stored.value(key)};
    }
    QCoro::Task<Answer> write(QString, QString key, QByteArray value) override {
        co_await Held{this};
        stored.insert(key, value);
        co_return Answer{Outcome::Ok, {}};
    }
    QCoro::Task<Answer> remove(QString, QString key) override {
        co_await Held{this};
        stored.remove(key);
        co_return Answer{Outcome::Ok, {}};
    }

    // Finishes the newest call first until none is left.
    void finishNewestFirst() {
        while (!held.empty()) {
            const std::coroutine_handle<> handle = held.back();
            held.pop_back();
            handle.resume();
        }
    }

    std::deque<std::coroutine_handle<>> held;
    QHash<QString, QByteArray> stored;
};

const QString kTokenKey = QStringLiteral("openclaw_gateway_token");

struct Rig {
    QTemporaryDir folder;
    KeyValueStore store{folder.path(), QStringLiteral("rooms")};
    RoomsStorage threads{store, RoomsClock{}};
    QNetworkAccessManager network;
    HeldKeychain keychain;
    QString preferred;
    QStringList trusted;
    std::unique_ptr<AgentsClient> client;

    explicit Rig(const QString& server = QStringLiteral("http://127.0.0.1:9")) {
        AgentsClient::Dependencies deps;
        deps.network = &network;
        deps.serverUrl = [server] {
            return server;
        };
        deps.credentials = [] {
            return std::optional<AuthCredentials>(AuthCredentials{"tok", "sec"});
        };
        deps.threads = &threads;
        deps.preferredMachine = [this] {
            return preferred;
        };
        deps.trustedGateways = [this] {
            return trusted;
        };
        deps.setTrustedGateways = [this](const QStringList& addresses) {
            trusted = addresses;
        };
        deps.secrets.fallbackDir = folder.path();
        deps.secrets.keychain = &keychain;
        client = std::make_unique<AgentsClient>(deps);
    }
};

} // namespace

class TestAgentsClient : public QObject {
    Q_OBJECT
private slots:
    // Typing "a", "ab", "abc", "" and "xyz" writes the token as it goes; however the keychain orders its
    // jobs, the stored token is the last one typed.
    void theLastTypedTokenIsTheStoredOne() {
        Rig rig;
        rig.keychain.stored.insert(kTokenKey, "old");
        rig.keychain.finishNewestFirst(); // the start-up read
        QCOMPARE(rig.client->gatewayToken(), QString("old"));
        for (const char* typed : {"a", "ab", "abc", "", "xyz"})
            rig.client->setGatewayToken(typed);
        rig.keychain.finishNewestFirst();
        QCOMPARE(rig.keychain.stored.value(kTokenKey), QByteArray("xyz"));
        rig.client->setGatewayToken(" ");
        rig.keychain.finishNewestFirst();
        QVERIFY(!rig.keychain.stored.contains(kTokenKey));
        QVERIFY(!rig.client->gatewayTokenSet());
    }

    // A token cleared before the stored one was read stays cleared.
    void whatIsTypedBeforeTheStartUpReadWins() {
        Rig rig;
        rig.keychain.stored.insert(kTokenKey, "old");
        QCOMPARE(rig.keychain.held.size(), size_t(1)); // the read is out
        rig.client->setGatewayToken("new");
        rig.client->setGatewayToken("");
        // The read answers last, with the value from before.
        const std::coroutine_handle<> read = rig.keychain.held.front();
        rig.keychain.held.pop_front();
        read.resume();
        rig.keychain.finishNewestFirst();
        QCOMPARE(rig.client->gatewayToken(), QString());
        QVERIFY(!rig.keychain.stored.contains(kTokenKey));
    }

    // The device's gateway token goes only to an address its user typed or approved, compared as the gateway
    // it dials; the user is asked about a directly dialled address once, and a refusal stands for the run.
    void theTokenGoesOnlyWhereTheUserAllowed() {
        Rig rig;
        rig.keychain.finishNewestFirst(); // nothing stored
        const QString gateway = QStringLiteral("ws://127.0.0.1:18789");
        QVERIFY(!rig.client->gatewayTokenQuestionNeeded(gateway)); // no token: nothing to ask
        rig.client->setGatewayToken(" device-token ");
        rig.keychain.finishNewestFirst();
        QCOMPARE(rig.client->gatewayTokenFor(gateway), QString());
        QVERIFY(rig.client->gatewayTokenQuestionNeeded(gateway));
        QVERIFY(!rig.client->gatewayTokenQuestionNeeded("https://gw.example.com")); // never dialled directly
        QCOMPARE(rig.client->gatewayTokenFor("https://gw.example.com"), QString());
        QVERIFY(!rig.client->gatewayTokenQuestionNeeded("http://100.1.2.3:18789")); // not the user's network

        rig.client->withholdGatewayToken(gateway);
        QVERIFY(!rig.client->gatewayTokenQuestionNeeded(gateway));
        QCOMPARE(rig.client->gatewayTokenFor(gateway), QString());
        QVERIFY(rig.trusted.isEmpty());

        rig.client->trustGateway(" http://127.0.0.1:18789/ ");
        QCOMPARE(rig.trusted, QStringList{"ws://127.0.0.1:18789"});
        QCOMPARE(rig.client->gatewayTokenFor(gateway), QString("device-token"));
        QVERIFY(!rig.client->gatewayTokenQuestionNeeded(gateway));
        QCOMPARE(rig.client->gatewayTokenFor("ws://127.0.0.1:18790"), QString());
        QCOMPARE(rig.client->gatewayTokenFor("wss://127.0.0.1:18789"), QString());
        rig.client->trustGateway("");
        rig.client->trustGateway(gateway);
        QCOMPARE(rig.trusted.size(), 1);
    }

    // Without a machine in the route or a preferred one, the chat goes to "local": its gateway address is
    // the one asked for, so that a gateway on this computer is tried directly.
    void theChatAsksForTheGatewayOfItsMachine_data() {
        QTest::addColumn<QString>("routeMachine");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QByteArray>("asked");
        QTest::newRow("none") << ""
                              << "" << QByteArray("/v1/agents/gateway?type=tui&machineId=local");
        QTest::newRow("preferred") << ""
                                   << " mac-2 " << QByteArray("/v1/agents/gateway?type=tui&machineId=mac-2");
        QTest::newRow("route") << " mac-1 "
                               << "mac-2" << QByteArray("/v1/agents/gateway?type=tui&machineId=mac-1");
    }
    void theChatAsksForTheGatewayOfItsMachine() {
        QFETCH(QString, routeMachine);
        QFETCH(QString, preferred);
        QFETCH(QByteArray, asked);
        FakeHttp server({Step{Step::Kind::Answer, 200, "{\"gatewayUrl\":\"http://127.0.0.1:18789\"}"}});
        Rig rig(server.url());
        rig.preferred = preferred;
        AgentChatModel chat;
        chat.setAgents(rig.client.get());
        chat.setRouteParams(routeMachine.isEmpty() ? QVariantMap()
                                                   : QVariantMap{{"machineId", routeMachine}});
        QTRY_COMPARE_WITH_TIMEOUT(chat.gatewayUrl(), QString("http://127.0.0.1:18789"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 10000);
        QCOMPARE(server.requests().last().path, asked);
        rig.keychain.finishNewestFirst();
    }
};

QTEST_GUILESS_MAIN(TestAgentsClient)
#include "test_agents_client.moc"
