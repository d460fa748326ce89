// What the user decided on one device stays decided on every device after sync: pins, removed reactions,
// deleted and cleared messages, watcher edits; and what the reply inbox and watcher claims may not undo.
#include "rooms/rooms_merge.h"
#include "rooms/rooms_storage.h"
#include "rooms/rooms_sync.h"
#include "rooms/watcher_runner.h"
#include "rooms/watchers.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

struct Device : RoomsFixture {
    FakeScheduler timers;
    RoomsSync sync;
    Device(FakeRoomsRemote& server, const QString& name, qint64 start)
        : sync(rooms, server, accountSealer(), timers, name) {
        now = start;
    }
    void pull() { QCoro::waitFor(sync.pull()); }
    void drain() { QCoro::waitFor(sync.drainReplyInbox()); }
    // Pushes every key with a pending push, as the push timers would.
    void pushAll() {
        while (timers.fire("rooms-push:" + kThreadsKey) || timers.fire("rooms-push:" + kWatchersKey) ||
               timers.fire("rooms-push:" + kAgentsKey) || timers.fire("rooms-push:" + kChannelsKey) ||
               timers.fire("rooms-push:" + kMemoryKey) || timers.fire("rooms-push:" + kSelfProfileKey))
            ;
    }
    QJsonObject message(const QString& threadId, const QString& id) const {
        for (const QJsonValue& value : rooms.thread(threadId)->value("messages").toArray())
            if (value.toObject().value("id").toString() == id)
                return value.toObject();
        return {};
    }
    QStringList ids(const QString& threadId) const {
        QStringList out;
        if (const auto thread = rooms.thread(threadId))
            for (const QJsonValue& value : thread->value("messages").toArray())
                out.append(value.toObject().value("id").toString());
        return out;
    }
};

// Two devices on one account with the default rooms and one agent thread both have seen.
struct Account {
    FakeRoomsRemote server;
    Device a{server, "a", 1700000000000};
    Device b{server, "b", 1700000000000};
    QJsonObject agent;
    QString threadId;
    Account() {
        a.rooms.seedDefaultRooms();
        a.pull();
        b.pull();
        agent = a.agentNamed("Claude");
        threadId = agent.value("threadId").toString();
    }
    // A message on both devices, as synced.
    void shared(const QJsonObject& message) {
        a.rooms.appendMessagesToThread(threadId, "local", {message});
        a.pushAll();
        b.pull();
    }
    // One device's change reaches the server and then the other device, with a pull on each side.
    void syncFrom(Device& from, Device& to) {
        from.now += 10;
        to.now += 10;
        from.pushAll();
        from.pull();
        to.pull();
        to.pushAll();
        from.pull();
    }
};

const QString kMessage = QStringLiteral("u-1700000000100-abcd");

} // namespace

class SyncKeepsDecisionsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row: a message as both devices hold it, one change on A, and what both must show afterwards.
    void userDecisionsSurviveSync_data() {
        QTest::addColumn<QJsonObject>("start");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("reactions");
        QTest::addColumn<bool>("present");
        const QJsonObject plain{{"id", kMessage}, {"role", "user"}, {"content", "deploy?"}};
        QJsonObject decorated = plain;
        decorated.insert("pinned", true);
        decorated.insert("reactions", QJsonArray{"👍", "🎉"});
        QTest::newRow("pin") << plain << "pin" << true << QStringList() << true;
        QTest::newRow("unpin") << decorated << "pin" << false << QStringList({"👍", "🎉"}) << true;
        QTest::newRow("remove a reaction") << decorated << "react 👍" << true << QStringList({"🎉"}) << true;
        QTest::newRow("remove the last reactions")
            << decorated << "react 👍;react 🎉" << true << QStringList() << true;
        QTest::newRow("add a reaction") << plain << "react 👀" << false << QStringList({"👀"}) << true;
        QTest::newRow("delete") << decorated << "delete" << false << QStringList() << false;
    }
    void userDecisionsSurviveSync() {
        QFETCH(QJsonObject, start);
        QFETCH(QString, change);
        QFETCH(bool, pinned);
        QFETCH(QStringList, reactions);
        QFETCH(bool, present);
        Account account;
        account.shared(start);
        for (const QString& step : change.split(u';')) {
            account.a.now += 1000;
            if (step == u"pin")
                account.a.rooms.togglePinMessage(account.threadId, kMessage);
            else if (step == u"delete")
                account.a.rooms.deleteMessage(account.threadId, kMessage);
            else
                account.a.rooms.toggleMessageReaction(account.threadId, kMessage, step.mid(6));
        }
        account.syncFrom(account.a, account.b);
        for (Device* device : {&account.a, &account.b}) {
            const QJsonObject message = device->message(account.threadId, kMessage);
            QCOMPARE(!message.isEmpty(), present);
            if (!present)
                continue;
            QCOMPARE(message.value("pinned").toBool(), pinned);
            QStringList shown;
            for (const QJsonValue& emoji : message.value("reactions").toArray())
                shown.append(emoji.toString());
            QCOMPARE(shown, reactions);
            QCOMPARE(message.contains("reactions"), !reactions.isEmpty());
        }
    }

    // The later decision wins on every device; reactions added on both devices are all kept.
    void theLatestDecisionWinsAcrossDevices() {
        Account account;
        account.shared(
            {{"id", kMessage}, {"role", "user"}, {"content", "deploy?"}, {"reactions", QJsonArray{"👍"}}});
        account.a.now += 1000;
        account.a.rooms.togglePinMessage(account.threadId, kMessage); // pinned on A
        account.a.rooms.toggleMessageReaction(account.threadId, kMessage, "🎉");
        account.b.now += 2000;
        account.b.rooms.togglePinMessage(account.threadId, kMessage);           // pinned on B, later
        account.b.rooms.togglePinMessage(account.threadId, kMessage);           // and unpinned again
        account.b.rooms.toggleMessageReaction(account.threadId, kMessage, "👍"); // removed on B
        account.b.rooms.toggleMessageReaction(account.threadId, kMessage, "🔥");
        account.syncFrom(account.a, account.b);
        account.syncFrom(account.b, account.a);
        for (Device* device : {&account.a, &account.b}) {
            const QJsonObject message = device->message(account.threadId, kMessage);
            QCOMPARE(message.value("pinned").toBool(), false);
            QStringList reactions;
            for (const QJsonValue& emoji : message.value("reactions").toArray())
                reactions.append(emoji.toString());
            reactions.sort();
            QCOMPARE(reactions, QStringList({"🎉", "🔥"}));
        }
        // A copy from a device that never recorded an edit (an older version) gives way to recorded edits.
        const auto merged = mergeRoomsDocument(
            kThreadsKey, QJsonValue(account.a.rooms.readObject(kThreadsKey)),
            QJsonObject{
                {"threads", QJsonArray{QJsonObject{
                                {"id", account.threadId},
                                {"messages", QJsonArray{QJsonObject{{"id", kMessage},
                                                                    {"role", "user"},
                                                                    {"content", "deploy?"},
                                                                    {"pinned", true},
                                                                    {"reactions", QJsonArray{"👍"}}}}}}}},
                {"threadOrder", QJsonArray{account.threadId}}});
        const QJsonObject kept = merged->toObject()
                                     .value("threads")
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value("messages")
                                     .toArray()
                                     .at(0)
                                     .toObject();
        QCOMPARE(kept.value("pinned").toBool(), false);
        QCOMPARE(kept.value("reactions").toArray().size(), 2);
        QVERIFY(!kept.value("reactions").toArray().contains(QJsonValue("👍")));
    }

    // A reply shown live on A and kept in the server's inbox is not brought back on B (which never showed it)
    // once A cleared the thread or deleted the message; its markers do not run again either.
    void theInboxBringsBackNothingClearedOrDeleted_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("cleared") << "clear";
        QTest::newRow("deleted") << "delete";
        QTest::newRow("cleared, never shown, answered before the clear") << "clear-unseen";
    }
    void theInboxBringsBackNothingClearedOrDeleted() {
        QFETCH(QString, change);
        Account account;
        const QString agentId = account.agent.value("id").toString();
        const QString raw = QStringLiteral("done [[MEMORY:likes tea]]");
        account.shared({{"id", "u-1700000000150-abcd"}, {"role", "user"}, {"content", "go"}});
        if (change != u"clear-unseen") {
            account.shared({{"id", "a-1700000000200-" + agentId + "-wxyz"},
                            {"role", "assistant"},
                            {"content", "done"},
                            {"replyId", "R1"}});
            account.a.rooms.markReplyRendered("R1");
        }
        account.a.now += 1000;
        if (change == u"delete")
            account.a.rooms.deleteMessage(account.threadId, "a-1700000000200-" + agentId + "-wxyz");
        else
            account.a.rooms.clearThreadMessages(account.threadId);
        account.syncFrom(account.a, account.b);
        account.server.inbox = {{"R1", account.threadId, agentId, raw, 1700000000200}};
        account.b.now += 1000;
        account.b.drain();
        account.a.drain();
        account.syncFrom(account.b, account.a);
        const QStringList left = change == u"delete" ? QStringList{"u-1700000000150-abcd"} : QStringList();
        QCOMPARE(account.b.ids(account.threadId), left);
        QCOMPARE(account.a.ids(account.threadId), left);
        QCOMPARE(account.b.rooms.threadMemory(account.threadId, agentId), QString());
    }

    // A reply recovered from the inbox takes the time the agent answered, so a later clear removes it too.
    void aRecoveredReplyKeepsItsTime() {
        Account account;
        const QString agentId = account.agent.value("id").toString();
        account.server.inbox = {{"R9", account.threadId, agentId, "while away", 1700000000500}};
        account.b.now += 60000;
        account.b.drain();
        QCOMPARE(account.b.ids(account.threadId).size(), 1);
        QVERIFY(account.b.ids(account.threadId).first().startsWith("a-1700000000500-" + agentId + "-"));
    }

    // The screen and the sidebar both start a new device: the second refresh must not drain the inbox before
    // the first pull has brought the agents, or the replies are marked shown and never shown.
    void overlappingRefreshesLoseNoReply() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        a.rooms.seedDefaultRooms();
        a.pull();
        const QJsonObject agent = a.agentNamed("Coder");
        server.inbox = {
            {"R5", agent.value("threadId").toString(), agent.value("id").toString(), "kept for you"}};
        server.delayMs = 5;
        server.readDelayMs.insert("rooms.agents", 60); // the agents arrive after the inbox answered
        Device fresh(server, "fresh", 1700000100000);
        const auto refresh = [](RoomsSync& sync, int& done) -> QCoro::Task<> {
            co_await sync.pull();
            co_await sync.drainReplyInbox();
            ++done;
        };
        int done = 0;
        refresh(fresh.sync, done);
        refresh(fresh.sync, done);
        QTRY_COMPARE_WITH_TIMEOUT(done, 2, 5000);
        QCOMPARE(fresh.ids(agent.value("threadId").toString()).size(), 1);
        QVERIFY(fresh.rooms.isReplyRendered("R5"));
        // A reply for an agent this device does not know (yet) waits; one for a deleted agent is dropped.
        server.inbox = {{"R6", "room-x", "agent-unknown", "later"}, {"R7", "room-y", "agent-gone", "lost"}};
        fresh.rooms.writeJson(
            kAgentsKey,
            QJsonObject{{"agents", fresh.rooms.readListDocument(kAgentsKey, "agents").value("agents")},
                        {"deleted", QJsonArray{"agent-gone"}}});
        QCoro::waitFor(fresh.sync.drainReplyInbox());
        QVERIFY(!fresh.rooms.isReplyRendered("R6"));
        QVERIFY(fresh.rooms.isReplyRendered("R7"));
    }

    // A claim whose answer was lost: the write landed, the retry meets it. It is this device's run.
    void aDevicesOwnClaimIsItsOwn() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        Device b(server, "b", 1700000000000);
        const qint64 due = 1700000060000;
        // The first attempt landed but its answer was lost: the retry of the same write conflicts with it.
        server.beforeSet = [&](const QString& key) {
            server.entries.insert(
                key, {accountSealer().seal(QJsonObject{{"dueAt", double(due)}, {"device", "a"}}), 1});
        };
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w1", due)), ClaimAnswer::Won);
        // The next tick after a failed answer meets the stored claim: still A's, still this run.
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w1", due)), ClaimAnswer::Won);
        QCOMPARE(QCoro::waitFor(b.sync.claimWatcherRun("w1", due)), ClaimAnswer::Taken);
        QCOMPARE(QCoro::waitFor(b.sync.claimWatcherRun("w1", due - 1)), ClaimAnswer::Taken); // an older run
    }

    // A run that ends after an edit made on another device keeps the edit.
    void aWatcherRunEndingLateKeepsANewerEdit() {
        Account account;
        const QString id =
            createRoomWatcher(account.a.rooms,
                              {{"name", "CI"},
                               {"agentId", account.agent.value("id")},
                               {"threadId", account.threadId},
                               {"prompt", "check"},
                               {"enabled", true},
                               {"schedule", QJsonObject{{"kind", "interval"}, {"seconds", 3600}}}},
                              QTimeZone::utc())
                .value("id")
                .toString();
        account.syncFrom(account.a, account.b);
        std::function<void(AgentResponse)> answer;
        WatcherRunner runner(
            account.a.rooms,
            [&](const AgentRequest&, std::function<void(AgentResponse)> done) { answer = std::move(done); });
        account.a.now += 1000;
        runner.runNow(id);
        QVERIFY(answer);
        account.syncFrom(account.a, account.b);
        account.b.now += 5000;
        updateRoomWatcher(account.b.rooms, id, {{"prompt", "check the deploy"}}, QTimeZone::utc());
        account.b.pushAll();
        account.a.now += 10000;
        answer({true, QStringLiteral("all green"), {}, {}}); // before A has pulled B's edit
        account.syncFrom(account.a, account.b);
        for (Device* device : {&account.a, &account.b}) {
            const QJsonObject watcher = *getRoomWatcher(device->rooms, id);
            QCOMPARE(watcher.value("prompt").toString(), QStringLiteral("check the deploy"));
        }
        QVERIFY(!getRoomWatcher(account.a.rooms, id)->value("lastReplyHash").toString().isEmpty());
    }

    // Claim keys of watchers that will not run again leave the server; a one-time watcher that ran goes from
    // the list a day later.
    void finishedWatchersAndTheirClaimsGo() {
        Account account;
        const auto create = [&](const QString& name, const QJsonObject& schedule) {
            return createRoomWatcher(account.a.rooms,
                                     {{"name", name},
                                      {"agentId", account.agent.value("id")},
                                      {"threadId", account.threadId},
                                      {"prompt", "check"},
                                      {"enabled", true},
                                      {"schedule", schedule}},
                                     QTimeZone::utc())
                .value("id")
                .toString();
        };
        const QString once = create("Reminder", {{"kind", "once"}, {"at", double(account.a.now + 1000)}});
        const QString hourly = create("CI", {{"kind", "interval"}, {"seconds", 3600}});
        const QString removed = create("Old", {{"kind", "interval"}, {"seconds", 3600}});
        account.syncFrom(account.a, account.b);
        WatcherRunner runner(account.a.rooms,
                             [](const AgentRequest&, std::function<void(AgentResponse)> done) {
                                 done({true, QStringLiteral("ok"), {}, {}});
                             });
        RoomsSync* sync = &account.a.sync;
        runner.setClaim([sync](const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
            decided(QCoro::waitFor(sync->claimWatcherRun(watcher.value("id").toString(),
                                                         qint64(watcher.value("nextRunAt").toDouble()))));
        });
        account.a.now += 3600 * 1000 + 1;
        runner.tick();
        const auto claimed = [&](const QString& id) {
            return account.server.entries.contains("rooms.claim." + id);
        };
        QVERIFY(claimed(once) && claimed(hourly) && claimed(removed));
        deleteRoomWatcher(account.a.rooms, removed);
        account.syncFrom(account.a, account.b);
        QVERIFY(!claimed(once));
        QVERIFY(!claimed(removed));
        QVERIFY(claimed(hourly));
        QVERIFY(getRoomWatcher(account.a.rooms, once)); // shown a while after it ran
        account.a.now += WatcherRunner::kFinishedOnceKeepMs;
        runner.tick();
        QVERIFY(!getRoomWatcher(account.a.rooms, once));
        account.syncFrom(account.a, account.b);
        QVERIFY(!getRoomWatcher(account.b.rooms, once));
        QVERIFY(getRoomWatcher(account.b.rooms, hourly));
    }

    // A document over the server's size limit is not pushed, shows as a problem, and the other documents
    // keep syncing.
    void aDocumentTooBigForTheServerStopsOnlyItself() {
        Account account;
        QStringList told;
        account.a.sync.setProblemsChanged([&] { told = account.a.sync.problems(); });
        const QString big(1024 * 1024, u'x');
        QList<QJsonObject> messages;
        for (int i = 0; i < 13; ++i)
            messages.append({{"id", QString("u-17000000010%1-abcd").arg(i, 2, 10, QChar(u'0'))},
                             {"role", "user"},
                             {"content", big}});
        account.a.rooms.appendMessagesToThread(account.threadId, "local", messages);
        const int setsBefore = account.server.sets;
        account.a.pushAll();
        QCOMPARE(account.server.sets, setsBefore);
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith("Too large to sync: conversations"));
        account.a.rooms.createAgent({{"name", "Late"}});
        account.a.pushAll();
        account.a.pull();
        account.b.pull();
        QVERIFY(!account.b.agentNamed("Late").isEmpty());
        QVERIFY(account.b.ids(account.threadId).isEmpty());
        QVERIFY(!account.a.sync.isPulling());
        // Cut back under the limit, it syncs and the problem goes.
        account.a.rooms.clearThreadMessages(account.threadId);
        account.a.pushAll();
        QVERIFY(told.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SyncKeepsDecisionsTest)
#include "test_sync_keeps_decisions.moc"
