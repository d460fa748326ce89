#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

// Rooms started, watched and signed out while its calls are still out.
class RoomsClientLifetimeTest : public QObject {
    Q_OBJECT

private slots:
    // Sign-out: everything out ends, no agent shows as working, and a second stop changes nothing.
    void stopEndsEverythingAndIsIdempotent() {
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] {
                                return std::optional<AuthCredentials>(AuthCredentials{"token", "c2VjcmV0"});
                            },
                            &store, nullptr, "device"});
        client.stop(); // before any start
        QVERIFY(!client.started());
        client.storage().seedDefaultRooms();
        const QString thread = client.storage().agents().first().value("threadId").toString();
        QVERIFY(client.start());
        client.send(thread, "hello");
        QVERIFY(client.anyThinking());
        QVERIFY(client.runCommand(thread, "/remind 10m stretch"));
        QCOMPARE(client.reminders().pending(), 1);
        client.setOpenThread(thread);
        client.setThreadFocused(true);
        QVERIFY(client.activityWatch().isPolling());
        QSignalSpy started(&client, &RoomsClient::startedChanged);
        client.stop();
        QVERIFY(!client.started());
        QVERIFY(!client.anyThinking());
        QVERIFY(!client.activityWatch().isPolling());
        QVERIFY(!client.service().activity().isPolling());
        QCOMPARE(client.reminders().pending(), 0);
        QVERIFY(!client.service().dispatch().isRunning(thread));
        client.stop();
        QCOMPARE(started.count(), 1);
        QVERIFY(client.start()); // and it starts again
        QVERIFY(client.activityWatch().isPolling());
        client.stop();
    }

    // The live activity polls only while a thread is open and focused, the app active and signed in.
    void activityPollsOnlyWhileWatched_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("polling");
        QTest::newRow("all") << true << true << true << true << true;
        QTest::newRow("signed out") << false << true << true << true << false;
        QTest::newRow("app in the background") << true << false << true << true << false;
        QTest::newRow("screen not focused") << true << true << false << true << false;
        QTest::newRow("no thread open") << true << true << true << false << false;
    }
    void activityPollsOnlyWhileWatched() {
        QFETCH(bool, signedIn);
        QFETCH(bool, active);
        QFETCH(bool, focused);
        QFETCH(bool, open);
        QFETCH(bool, polling);
        QTemporaryDir folder;
        KeyValueStore store(folder.path(), "rooms");
        QNetworkAccessManager network;
        RoomsClient client({&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] {
                                return std::optional<AuthCredentials>(AuthCredentials{"token", "c2VjcmV0"});
                            },
                            &store, nullptr, "device"});
        client.storage().seedDefaultRooms();
        const QJsonObject general = client.storage().channels().first();
        if (signedIn)
            client.start();
        client.setActive(active);
        client.setThreadFocused(focused);
        client.setOpenThread(open ? general.value("threadId").toString() : QString());
        QCOMPARE(client.activityWatch().isPolling(), polling);
        QCOMPARE(client.service().activity().isPolling(), polling);
        if (!polling)
            return;
        // The channel's agents, each under its channel conversation id; a change of members restarts it.
        const auto targets =
            rooms::ActivityWatch::targetsFor(client.storage(), general.value("threadId").toString());
        QCOMPARE(targets.size(), 2);
        QCOMPARE(targets.first().sessionId, general.value("id").toString() + ":" +
                                                general.value("agentIds").toArray().first().toString());
        for (const QJsonValue& id : general.value("agentIds").toArray())
            client.storage().deleteAgent(id.toString());
        QVERIFY(!client.activityWatch().isPolling()); // nobody left to watch
        client.stop();
    }
};

QTEST_GUILESS_MAIN(RoomsClientLifetimeTest)
#include "test_rooms_client_lifetime.moc"
