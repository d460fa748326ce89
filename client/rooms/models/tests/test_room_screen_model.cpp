/*
 * Runs RoomScreenModel against a full RoomsClient that keeps its data in a temporary folder, so
 * each check passes through the same storage the screen listens to. The room tests build a Client,
 * hand it to the model with setRooms and only then pick an agent or a channel by id, which settles
 * the thread. From there, writes to the storage come back as the model's changed signal, while
 * calls on the model show up in the client's reminders, activity watch or thread memory. The last
 * test does the same for RoomsLogsModel and the stored audit log.
 */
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
        // Member order matters: the folder must exist before the store takes its path, and the
        // client, which holds pointers to the store and the network, must be destroyed before
        // them.
        QTemporaryDir folder;
        KeyValueStore store{folder.path(), "rooms"};
        QNetworkAccessManager network;
        // The loopback address and the empty credentials leave the client signed out and without a
        // server; what the tests check comes from local state.
        RoomsClient client{{&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"}};
        // Seeding supplies the agents and channels that the tests later look up by position or by
        // name, such as Pi, Coder and general.
        Client() { client.storage().seedDefaultRooms(); }
    };

    static QJsonObject reply(const QString& id) {
        return {{"id", id}, {"role", "assistant"}, {"content", "done"}};
    }

private slots:
    // A plain reminder typed in the composer reaches the desktop's notifications, not a dead end.
    void plainRemindIsScheduledWithTheClient() {
        // Declared before the model so that it is destroyed after it: a screen model still acts on
        // its client when it goes away.
        Client c;
        RoomScreenModel room;
        room.setRooms(&c.client);
        room.setAgentId(c.client.storage().agents().first().value("id").toString());
        QVERIFY(room.found());
        // send returns true for a command it carried out, not only for a message; the pending
        // count then shows that the command reached the client.
        QVERIFY(room.send("/remind 10m stretch"));
        QCOMPARE(c.client.reminders().pending(), 1);
    }

    // The agents' live activity is polled only while the thread is on screen.
    void shownThreadIsTheOpenAndFocusedOne() {
        Client c;
        RoomsClient& client = c.client;
        // Set by hand because the credentials callback yields nothing; the polling checks below
        // are made in the signed-in state.
        client.activityWatch().setSignedIn(true);
        const QList<QJsonObject> agents = client.storage().agents();
        QVERIFY(agents.size() >= 2);
        {
            // The inner block ends this model's life at its closing brace, so that the check after
            // it sees what destruction alone does.
            RoomScreenModel room;
            room.setRooms(&client);
            room.setAgentId(agents.at(0).value("id").toString());
            // Choosing a thread is not enough to start polling; setShown(true) has to follow.
            QVERIFY(!client.activityWatch().isPolling());
            room.setShown(true);
            QCOMPARE(client.activityWatch().openThread(), room.threadId());
            QVERIFY(client.activityWatch().isPolling());

            // Another thread in the same screen follows; hiding it stops the polling.
            room.setAgentId(agents.at(1).value("id").toString());
            // The new thread id reaches the activity watch from setAgentId alone, with no second
            // call to setShown.
            QCOMPARE(client.activityWatch().openThread(), agents.at(1).value("threadId").toString());
            room.setShown(false);
            QVERIFY(!client.activityWatch().isPolling());
            // Hiding keeps the chosen thread, so showing again needs no new setAgentId.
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
        // By now the newer model has taken over the open thread. The older one's destructor may
        // close only a thread that is still its own, or the newer screen would lose its polling.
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
        // The spy is attached after the agent is chosen, so signals from the selection itself are
        // not counted.
        QSignalSpy changed(&room, &RoomScreenModel::changed);
        storage.appendMessagesToThread(agents.at(1).value("threadId").toString(), "local", {reply("b-1")});
        QCOMPARE(changed.count(), 0);
        storage.appendMessagesToThread(room.threadId(), "local", {reply("a-1")});
        // One append to the shown thread gives exactly one signal, and the total is still 1
        // because the append to the other thread gave none.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(room.messages()->property("count").toInt(), 1);
    }

    // The thread view shows mentions as the message list does: chips for agents (with the agent to open)
    // and for the user.
    void threadViewCarriesMentionSpans() {
        Client c;
        RoomsStorage& storage = c.client.storage();
        // Ids are not fixed by the test, so they are found by name. If general were not seeded the
        // id would stay empty, and the found() check stops the test there.
        QString general, pi;
        for (const QJsonObject& channel : storage.channels())
            if (channel.value("name").toString() == "general")
                general = channel.value("id").toString();
        for (const QJsonObject& agent : storage.agents())
            if (agent.value("name").toString() == "Pi")
                pi = agent.value("id").toString();
        RoomScreenModel room;
        room.setRooms(&c.client);
        room.setChannelId(general);
        QVERIFY(room.found());
        // u-1 opens a thread, a-2 belongs to it through parentId and rootId, and a-3 has neither,
        // so it must stay out although it also mentions Pi.
        storage.appendMessagesToThread(
            room.threadId(), "local",
            {QJsonObject{{"id", "u-1"}, {"role", "user"}, {"content", "**@Pi** look at this"}},
             QJsonObject{{"id", "a-2"},
                         {"role", "assistant"},
                         {"authorName", "Pi"},
                         {"content", "On it @You"},
                         {"parentId", "u-1"},
                         {"rootId", "u-1"}},
             QJsonObject{{"id", "a-3"}, {"role", "assistant"}, {"content", "elsewhere @Pi"}}});
        // The result holds the root first and its reply second: two of the three messages.
        const QVariantList items = room.threadOf("u-1");
        QCOMPARE(items.size(), 2);
        // The bold marks around @Pi do not become text of their own: the content splits into the
        // mention and " look at this", whose leading blank is kept.
        const QVariantList rootSpans = items[0].toMap().value("spans").toList();
        QCOMPARE(rootSpans.size(), 2);
        QCOMPARE(rootSpans[0].toMap().value("kind").toString(), "mention");
        QCOMPARE(rootSpans[0].toMap().value("agentId").toString(), pi);
        QCOMPARE(rootSpans[1].toMap().value("text").toString(), " look at this");
        const QVariantList replySpans = items[1].toMap().value("spans").toList();
        // Taken from the end, so the check does not depend on how the words before the mention are
        // split.
        QCOMPARE(replySpans.last().toMap().value("kind").toString(), "mention");
        QVERIFY(replySpans.last().toMap().value("self").toBool());
    }

    // The memory pane reads each thread agent's notes, follows notes the agents add, and saves corrections.
    void memoryOfTheThreadsAgents() {
        Client c;
        RoomsStorage& storage = c.client.storage();
        QString general, pi, coder;
        for (const QJsonObject& channel : storage.channels())
            if (channel.value("name").toString() == "general")
                general = channel.value("id").toString();
        for (const QJsonObject& agent : storage.agents()) {
            if (agent.value("name").toString() == "Pi")
                pi = agent.value("id").toString();
            if (agent.value("name").toString() == "Coder")
                coder = agent.value("id").toString();
        }
        RoomScreenModel room;
        room.setRooms(&c.client);
        room.setChannelId(general);
        QStringList names;
        for (const QVariant& item : room.memories())
            names << item.toMap().value("name").toString();
        // Agents are listed even while they have no notes. The order matters below, where index 1
        // is read as Pi.
        QCOMPARE(names, (QStringList{"Claude", "Pi"}));
        QVERIFY(!room.hasMemory());
        QSignalSpy changed(&room, &RoomScreenModel::changed);
        storage.appendThreadMemory(room.threadId(), pi, "prefers tabs");
        QCOMPARE(changed.count(), 1);
        QVERIFY(room.hasMemory());
        // An appended note is kept as a bullet line, so the mark is part of the text that the pane
        // shows and edits.
        QCOMPARE(room.memories().at(1).toMap().value("text").toString(), "• prefers tabs");
        // Saving replaces the whole text instead of adding to it, and the newline at the end is
        // trimmed away.
        room.saveMemory(pi, "• prefers spaces\n");
        QCOMPARE(storage.threadMemory(room.threadId(), pi), "• prefers spaces");
        // Text of blanks only clears the note, which turns hasMemory back to false.
        room.saveMemory(pi, "  ");
        QVERIFY(!room.hasMemory());
        // Coder is not in #general: nothing is stored for it here.
        room.saveMemory(coder, "sneaked in");
        QCOMPARE(storage.threadMemory(room.threadId(), coder), QString());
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
        // The newest entry is last, so this removes "three". The two entries left are unchanged
        // and still fit each other, so the cut can be told only from something kept outside this
        // array.
        QJsonArray entries = storage.readArray(kAuditKey);
        entries.removeLast();
        storage.writeJson(kAuditKey, entries);
        logs.refreshNow();
        // Positions count from 1: entries 1 and 2 hold, and the first one missing is number 3.
        QCOMPARE(logs.property("chainBadge").toString(), "Broken @3");
        QVERIFY(!logs.property("chainOk").toBool());
    }
};

QTEST_MAIN(TestRoomScreenModel)
#include "test_room_screen_model.moc"
