#include "rooms/audit_log.h"
#include "rooms/models/room_screen_model.h"
#include "rooms/models/rooms_panels.h"
#include "rooms/rooms_client.h"
#include "store/key_value_store.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

// The conversation screen's model over a real client: what it asks of the client beyond the store.
class TestRoomScreenModel : public QObject {
    Q_OBJECT

    struct Client {
        QTemporaryDir folder;
        KeyValueStore store{folder.path(), "rooms"};
        QNetworkAccessManager network;
        RoomsClient client{{&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"}};
        Client() { client.storage().seedDefaultRooms(); }
    };

    static QJsonObject reply(const QString& id) {
        return {{"id", id}, {"role", "assistant"}, {"content", "done"}};
    }

private slots:
    // A plain reminder typed in the composer reaches the desktop's notifications, not a dead end.
    void plainRemindIsScheduledWithTheClient() {
        Client c;
        RoomScreenModel room;
        room.setRooms(&c.client);
        room.setAgentId(c.client.storage().agents().first().value("id").toString());
        QVERIFY(room.found());
        QVERIFY(room.send("/remind 10m stretch"));
        QCOMPARE(c.client.reminders().pending(), 1);
    }

    // The agents' live activity is polled only while the thread is on screen.
    void shownThreadIsTheOpenAndFocusedOne() {
        Client c;
        RoomsClient& client = c.client;
        client.activityWatch().setSignedIn(true);
        const QList<QJsonObject> agents = client.storage().agents();
        QVERIFY(agents.size() >= 2);
        {
            RoomScreenModel room;
            room.setRooms(&client);
            room.setAgentId(agents.at(0).value("id").toString());
            QVERIFY(!client.activityWatch().isPolling());
            room.setShown(true);
            QCOMPARE(client.activityWatch().openThread(), room.threadId());
            QVERIFY(client.activityWatch().isPolling());

            // Another thread in the same screen follows; hiding it stops the polling.
            room.setAgentId(agents.at(1).value("id").toString());
            QCOMPARE(client.activityWatch().openThread(), agents.at(1).value("threadId").toString());
            room.setShown(false);
            QVERIFY(!client.activityWatch().isPolling());
            room.setShown(true);
            QVERIFY(client.activityWatch().isPolling());
        }
        QVERIFY(!client.activityWatch().isPolling()); // the screen went away

        // A screen going away leaves alone the thread a newer screen opened.
        auto older = std::make_unique<RoomScreenModel>();
        older->setRooms(&client);
        older->setAgentId(agents.at(0).value("id").toString());
        older->setShown(true);
        RoomScreenModel newer;
        newer.setRooms(&client);
        newer.setAgentId(agents.at(1).value("id").toString());
        newer.setShown(true);
        older.reset();
        QCOMPARE(client.activityWatch().openThread(), newer.threadId());
        QVERIFY(client.activityWatch().isPolling());
    }

    // A reply in another thread leaves this screen's messages alone.
    void otherThreadsDoNotReloadTheScreen() {
        Client c;
        RoomsStorage& storage = c.client.storage();
        const QList<QJsonObject> agents = storage.agents();
        RoomScreenModel room;
        room.setRooms(&c.client);
        room.setAgentId(agents.at(0).value("id").toString());
        QSignalSpy changed(&room, &RoomScreenModel::changed);
        storage.appendMessagesToThread(agents.at(1).value("threadId").toString(), "local", {reply("b-1")});
        QCOMPARE(changed.count(), 0);
        storage.appendMessagesToThread(room.threadId(), "local", {reply("a-1")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(room.messages()->property("count").toInt(), 1);
    }

    // The audit screen's badge: a log whose newest entries were cut is broken where the cut begins.
    void auditScreenSeesACutTail() {
        Client c;
        RoomsStorage& storage = c.client.storage();
        for (const char* action : {"one", "two", "three"})
            appendAudit(storage, "You", action, std::nullopt);
        RoomsLogsModel logs;
        logs.setRooms(&c.client);
        logs.refreshNow();
        QCOMPARE(logs.property("chainBadge").toString(), "Chain intact");
        QJsonArray entries = storage.readArray(kAuditKey);
        entries.removeLast();
        storage.writeJson(kAuditKey, entries);
        logs.refreshNow();
        QCOMPARE(logs.property("chainBadge").toString(), "Broken @3");
        QVERIFY(!logs.property("chainOk").toBool());
    }
};

QTEST_MAIN(TestRoomScreenModel)
#include "test_room_screen_model.moc"
