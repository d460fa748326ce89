#include "rooms/rooms_merge.h"
#include "rooms/rooms_storage.h"
#include "rooms/rooms_sync.h"
#include "rooms/rooms_sync_marks.h"
#include "rooms/watcher_runner.h"
#include "rooms/watchers.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QStringList field(const QJsonArray& records, const char* name) {
    QStringList out;
    for (const QJsonValue& record : records)
        out.append(record.toObject().value(QLatin1String(name)).toVariant().toString());
    return out;
}

// One device: its own store and clock, its sync, all on the shared fake server.
struct Device : RoomsFixture {
    FakeScheduler timers;
    RoomsSync sync;
    Device(FakeRoomsRemote& server, const QString& name, qint64 start)
        : sync(rooms, server, accountSealer(), timers, name) {
        now = start;
    }
    void pull() { QCoro::waitFor(sync.pull()); }
    void drain() { QCoro::waitFor(sync.drainReplyInbox()); }
    // The push timer of a key fires; the push it starts finishes at once on the fake server.
    bool firePush(const QString& key) { return timers.fire("rooms-push:" + key); }
    QStringList agentNames() const {
        QStringList names;
        for (const QJsonObject& agent : rooms.agents())
            names.append(agent.value("name").toString());
        return names;
    }
    QStringList messageTexts(const QString& threadId) const {
        const auto thread = rooms.thread(threadId);
        return thread ? field(thread->value("messages").toArray(), "content") : QStringList();
    }
};

QJsonValue serverDocument(const FakeRoomsRemote& server, const QString& key) {
    return *accountSealer().open(server.entries.value(key).value);
}

} // namespace

class RoomsSyncTest : public QObject {
    Q_OBJECT

private slots:
    void recordsMergeByIdAndDeletionWins() {
        const auto merged = mergeRoomsDocument(
            kAgentsKey,
            json(R"({"agents":[{"id":"a","name":"A","updatedAt":5},{"id":"b","name":"B-local","updatedAt":9},
                     {"id":"l","name":"Local only"},{"name":"no id"}],"deleted":["x"]})"),
            json(
                R"({"agents":[{"id":"x","name":"X edited","updatedAt":99},{"id":"b","name":"B-server","updatedAt":9},
                     {"id":"a","name":"A-server","updatedAt":6}],"deleted":["gone"]})"));
        const QJsonObject doc = merged->toObject();
        // S's order first, the later edit wins (L on a tie), then L's new records; a deletion beats an edit.
        QCOMPARE(field(doc.value("agents").toArray(), "name"),
                 QStringList({"B-local", "A-server", "Local only"}));
        QCOMPARE(doc.value("deleted").toArray(), QJsonArray({"x", "gone"}));
        // A missing side gives the other unchanged.
        QCOMPARE(*mergeRoomsDocument(kWatchersKey, std::nullopt, json(R"({"watchers":[]})")),
                 QJsonValue(json(R"({"watchers":[]})")));
        QCOMPARE(mergeRoomsDocument(kWatchersKey, std::nullopt, std::nullopt), std::nullopt);
    }

    void defaultAgentsAndChannelsEndOneOfEach() {
        // Two devices seeded their defaults before they ever synced.
        const auto agents = mergeRoomsDocument(
            kAgentsKey,
            json(
                R"({"agents":[{"id":"l1","name":"Claude","createdAt":1},{"id":"l2","name":"Coder","createdAt":1},
                     {"id":"l3","name":"Mine","createdAt":1}]})"),
            json(
                R"({"agents":[{"id":"s1","name":"Claude","createdAt":2},{"id":"s2","name":"Pi","createdAt":2},
                     {"id":"s3","name":"Pi","createdAt":1,"avatarUrl":"https:\/\/a/p.png"},
                     {"id":"s4","name":"Mine","createdAt":2}]})"));
        // L's Claude gives way to the account's; of two Pis the one with an avatar stays, in the first one's
        // place; other names are never merged by name.
        QCOMPARE(field(agents->toObject().value("agents").toArray(), "id"),
                 QStringList({"s1", "s3", "s4", "l2", "l3"}));
        const auto channels = mergeRoomsDocument(
            kChannelsKey, json(R"({"channels":[{"id":"c2","name":"dev","createdAt":1}]})"),
            json(
                R"({"channels":[{"id":"c1","name":"general","createdAt":5},{"id":"c3","name":"dev","createdAt":3}]})"));
        QCOMPARE(field(channels->toObject().value("channels").toArray(), "id"), QStringList({"c1", "c3"}));
    }

    void threadsMergeMessagesAndClears() {
        const auto merged = mergeRoomsDocument(
            kThreadsKey,
            json(
                R"({"threads":[{"id":"t","title":"","updatedAt":10,"createdAt":6,"clearedAt":0,"archived":true,"messages":[
                {"id":"m-100000000000-a","content":"hi","reactions":["👍"]},
                {"id":"m-100000000003-c","content":"local new"},
                {"id":"r-100000000005-x","content":"live reply","replyId":"R1"},
                {"id":"m-100000000004-q","content":"q","ask":{"question":"?","answered":"yes"}}]},
                {"id":"only-local","messages":[]}],"threadOrder":["only-local","t"]})"),
            json(
                R"({"threads":[{"id":"t","title":"Server title","updatedAt":8,"createdAt":4,"clearedAt":100000000001,"messages":[
                {"id":"m-100000000000-a","content":"hi","reactions":["🎉"]},
                {"id":"m-100000000002-b","content":"server long","reactions":[]},
                {"id":"m-100000000004-q","content":"q","ask":{"question":"?"}},
                {"id":"r-100000000009-y","content":"recovered reply","replyId":"R1"}]},
                {"id":"only-server","messages":[]}],"threadOrder":["t","only-server"]})"));
        const QJsonObject doc = merged->toObject();
        const QJsonObject thread = doc.value("threads").toArray().at(0).toObject();
        // Older than the clear time is gone everywhere; a reply recovered on one device and shown live on the
        // other is one message; messages stay in time order.
        QCOMPARE(
            field(thread.value("messages").toArray(), "id"),
            QStringList({"m-100000000002-b", "m-100000000003-c", "m-100000000004-q", "r-100000000009-y"}));
        const QJsonObject asked = thread.value("messages").toArray().at(2).toObject();
        QCOMPARE(asked.value("ask").toObject().value("answered").toString(), QStringLiteral("yes"));
        QCOMPARE(thread.value("title").toString(), QStringLiteral("Server title"));
        QCOMPARE(thread.value("createdAt").toDouble(), 4.0); // the smaller
        QCOMPARE(thread.value("archived").toBool(), true);   // the later base's
        QCOMPARE(thread.value("clearedAt").toDouble(), 100000000001.0);
        QCOMPARE(doc.value("threadOrder").toArray(), QJsonArray({"only-local", "t", "only-server"}));

        // Of two copies the longer content wins, the server's on equal length; reactions are all kept.
        const auto copies = mergeRoomsDocument(
            kThreadsKey,
            json(
                R"({"threads":[{"id":"t","messages":[{"id":"m-100000000000-a","content":"abc","pinned":true,"reactions":["👍"]},
                {"id":"m-100000000001-b","content":"longer here"}]}]})"),
            json(
                R"({"threads":[{"id":"t","messages":[{"id":"m-100000000000-a","content":"xyz","reactions":["🎉","👍"]},
                {"id":"m-100000000001-b","content":"short"}]}]})"));
        const QJsonArray messages =
            copies->toObject().value("threads").toArray().at(0).toObject().value("messages").toArray();
        QCOMPARE(field(messages, "content"), QStringList({"xyz", "longer here"}));
        QCOMPARE(messages.at(0).toObject().value("reactions").toArray(), QJsonArray({"👍", "🎉"}));
    }

    void profileAndMemory() {
        QCOMPARE(*mergeRoomsDocument(kSelfProfileKey, json(R"({"name":"Ann","avatarUrl":null})"),
                                     json(R"({"name":"Renamed","avatarUrl":"https:\/\/a/b.png"})")),
                 QJsonValue(json(R"({"name":"Ann","avatarUrl":"https:\/\/a/b.png"})")));
        QCOMPARE(*mergeRoomsDocument(kSelfProfileKey, json(R"({"name":""})"), json(R"({})")),
                 QJsonValue(json(R"({"name":"You","avatarUrl":null})")));
        QCOMPARE(
            *mergeRoomsDocument(
                kMemoryKey,
                json(R"({"t:a":{"text":"mine","updatedAt":5},"t:b":{"text":"newer here","updatedAt":9}})"),
                json(
                    R"({"t:a":{"text":"theirs","updatedAt":5},"t:b":{"text":"old","updatedAt":2},"t:c":{"text":"c","updatedAt":1}})")),
            QJsonValue(json(
                R"({"t:a":{"text":"theirs","updatedAt":5},"t:b":{"text":"newer here","updatedAt":9},"t:c":{"text":"c","updatedAt":1}})")));
    }

    void newDeviceTakesTheAccountsRoomsAndSeedsNothing() {
        FakeRoomsRemote server;
        Device first(server, "first", 1700000000000);
        first.rooms.seedDefaultRooms();
        first.pull();
        QCOMPARE(server.entries.value("rooms.agents").version, qint64(1));
        QVERIFY(!server.entries.value("rooms.agents").value.contains("Claude")); // sealed

        Device second(server, "second", 1700000005000);
        QVERIFY(!second.sync.pushesEnabled());
        second.pull();
        QVERIFY(second.sync.pushesEnabled());
        QCOMPARE(second.agentNames(), first.agentNames());
        QCOMPARE(second.rooms.channels().size(), first.rooms.channels().size());
        QVERIFY(second.rooms.flag(kSeededKey) && second.rooms.flag(kSeededPiKey));
        second.rooms.seedDefaultRooms(); // the flags keep it from adding a second set
        QCOMPARE(second.agentNames(), first.agentNames());
    }

    void pushesWaitForTheFirstPullAndTheLastWrite() {
        FakeRoomsRemote server;
        Device device(server, "d", 1700000000000);
        device.rooms.saveSelfProfile("Ann", {});
        QVERIFY(!device.timers.isPending("rooms-push:" + kSelfProfileKey)); // nothing before the first pull
        device.pull();
        const int writes = server.sets;
        device.rooms.saveSelfProfile("Anna", {});
        device.rooms.saveSelfProfile("Annabel", {});
        QCOMPARE(int(device.timers.pending.size()), 1); // one debounced push per key
        QVERIFY(device.firePush(kSelfProfileKey));
        QCOMPARE(server.sets, writes + 1);
        QCOMPARE(serverDocument(server, "rooms.profile").toObject().value("name").toString(),
                 QStringLiteral("Annabel"));
        // A write that leaves the document as the server has it sends nothing.
        device.rooms.saveSelfProfile("Annabel", {});
        device.firePush(kSelfProfileKey);
        QCOMPARE(server.sets, writes + 1);
    }

    void concurrentEditsOnAllSixKeysAllSurvive() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        Device b(server, "b", 1700000000500);
        a.rooms.seedDefaultRooms();
        a.pull();
        b.pull();
        const QString threadId = a.rooms.agents().first().value("threadId").toString();
        // Each device changes every synced document at once, before either pushes.
        for (Device* d : {&a, &b}) {
            const QString tag = d == &a ? "A" : "B";
            d->now += 1000;
            d->rooms.createAgent({{"name", "Agent " + tag}});
            d->rooms.createChannel("chan-" + tag, {});
            d->rooms.appendMessagesToThread(threadId, "local",
                                            {QJsonObject{{"id", "u-" + QString::number(d->now) + "-" + tag},
                                                         {"role", "user"},
                                                         {"content", "from " + tag}}});
            createRoomWatcher(d->rooms,
                              {{"name", "W" + tag},
                               {"enabled", false},
                               {"schedule", QJsonObject{{"kind", "interval"}, {"everyMs", 60000}}}});
            d->rooms.setThreadMemory(threadId, tag, "memory " + tag);
        }
        a.rooms.saveSelfProfile("Ann", {});
        // B never named itself: its profile holds only an avatar.
        b.rooms.writeJson(kSelfProfileKey, QJsonObject{{"avatarUrl", "https://b/avatar.png"}});
        // B's push of a key lands between A's read and A's write: A's write is refused and A merges again.
        server.beforeSet = [&](const QString&) {
            for (const auto& document : syncedDocuments())
                b.firePush(document.localKey);
        };
        for (const auto& document : syncedDocuments())
            a.firePush(document.localKey);
        a.pull();
        b.pull();
        for (Device* d : {&a, &b}) {
            QVERIFY(d->agentNames().contains("Agent A") && d->agentNames().contains("Agent B"));
            QCOMPARE(d->agentNames().count("Claude"), 1);
            QCOMPARE(d->rooms.channels().size(), 4);
            QCOMPARE(d->messageTexts(threadId), QStringList({"from A", "from B"}));
            QCOMPARE(loadRoomWatchers(d->rooms).size(), 2);
            QCOMPARE(d->rooms.threadMemory(threadId, "A"), QStringLiteral("memory A"));
            QCOMPARE(d->rooms.threadMemory(threadId, "B"), QStringLiteral("memory B"));
            QCOMPARE(d->rooms.selfProfile().value("name").toString(), QStringLiteral("Ann"));
            QCOMPARE(d->rooms.selfProfile().value("avatarUrl").toString(),
                     QStringLiteral("https://b/avatar.png"));
        }
        // Deleting on one device removes it on the other, even after an edit there.
        const QString agentB = a.rooms.agents().last().value("id").toString();
        a.now += 1000;
        a.rooms.deleteAgent(agentB);
        b.now += 5000;
        b.rooms.updateAgent(agentB, {{"name", "Edited"}});
        a.firePush(kAgentsKey);
        b.pull();
        QVERIFY(!b.rooms.agent(agentB));
    }

    void failedOrUnreadableServerValuesAreNeverOverwritten() {
        FakeRoomsRemote server;
        Device device(server, "d", 1700000000000);
        device.rooms.seedDefaultRooms();
        device.rooms.saveSelfProfile("Ann", {});
        server.failingReads.insert("rooms.agents");
        server.entries.insert("rooms.channels", {"not a sealed value", 7});
        QStringList warnings;
        device.sync.setWarning([&](const QString& line) { warnings.append(line); });
        device.pull();
        device.pull();
        QCOMPARE(warnings, QStringList({"Rooms sync: the server's rooms.channels does not open with this "
                                        "account's key; left as it is"}));
        QVERIFY(!server.entries.contains("rooms.agents"));
        QCOMPARE(server.entries.value("rooms.channels").value, QStringLiteral("not a sealed value"));
        QVERIFY(server.entries.contains("rooms.profile")); // the other pairs went on
        QVERIFY(device.sync.pushesEnabled());

        // A write that fails leaves the key for the next pull.
        server.failingReads.clear();
        server.failingWrites.insert("rooms.agents");
        device.pull();
        QVERIFY(!server.entries.contains("rooms.agents"));
        server.failingWrites.clear();
        device.pull();
        QVERIFY(server.entries.contains("rooms.agents"));
    }

    // What a sign-out would lose: the documents whose present copy never reached the server, also as another
    // run of the program sees them before Rooms sync again.
    void documentsTheServerNeverHadAreKnown() {
        FakeRoomsRemote server;
        Device device(server, "d", 1700000000000);
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList()); // Rooms never used here
        device.rooms.seedDefaultRooms();
        device.rooms.saveSelfProfile("Ann", {});
        QVERIFY(unsyncedRoomsDocuments(*device.store).contains(kSelfProfileKey));
        server.failingWrites.insert("rooms.agents");
        device.pull();
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList{kAgentsKey}); // its write failed
        server.failingWrites.clear();
        device.pull();
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList());

        device.rooms.saveSelfProfile("Anna", {}); // changed, push not yet due
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList{kSelfProfileKey});
        QVERIFY(device.firePush(kSelfProfileKey));
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList());

        // Another device's change arrives by a pull: what this device then holds is on the server.
        Device other(server, "o", 1700000001000);
        other.pull();
        other.rooms.saveSelfProfile("Annabel", {});
        QVERIFY(other.firePush(kSelfProfileKey));
        device.pull();
        QCOMPARE(unsyncedRoomsDocuments(*device.store), QStringList());
    }

    void aDueWatcherRunsOnOneDevice() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        Device b(server, "b", 1700000000000);
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w1", 1700000060000)), ClaimAnswer::Won);
        QCOMPARE(QCoro::waitFor(b.sync.claimWatcherRun("w1", 1700000060000)), ClaimAnswer::Taken);
        // A's own claim of this run stays A's (a retry after a lost answer meets it)
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w1", 1700000060000)), ClaimAnswer::Won);
        // the next run is open again
        QCOMPARE(QCoro::waitFor(b.sync.claimWatcherRun("w1", 1700000120000)), ClaimAnswer::Won);
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w2", 1700000060000)), ClaimAnswer::Won);
        server.failingReads.insert("rooms.claim.w3");
        // no claim, no run
        QCOMPARE(QCoro::waitFor(a.sync.claimWatcherRun("w3", 1700000060000)), ClaimAnswer::Failed);

        // Through the runners: both devices tick with the same due watcher; one agent request is sent.
        a.rooms.seedDefaultRooms();
        a.pull();
        b.pull();
        const QJsonObject agent = a.rooms.agents().first();
        createRoomWatcher(a.rooms,
                          {{"name", "CI"},
                           {"agentId", agent.value("id")},
                           {"threadId", agent.value("threadId")},
                           {"prompt", "check"},
                           {"enabled", true},
                           {"schedule", QJsonObject{{"kind", "interval"}, {"everyMs", 60000}}}},
                          QTimeZone::utc());
        a.firePush(kWatchersKey);
        b.pull();
        int requests = 0;
        const AgentSend send = [&](const AgentRequest&, std::function<void(AgentResponse)>) {
            ++requests;
        };
        WatcherRunner runnerA(a.rooms, send, QTimeZone::utc());
        WatcherRunner runnerB(b.rooms, send, QTimeZone::utc());
        for (auto [runner, device] : {std::pair{&runnerA, &a}, std::pair{&runnerB, &b}}) {
            RoomsSync* sync = &device->sync;
            runner->setClaim([sync](const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
                decided(QCoro::waitFor(sync->claimWatcherRun(watcher.value("id").toString(),
                                                             qint64(watcher.value("nextRunAt").toDouble()))));
            });
        }
        a.now += 61000;
        b.now += 61000;
        runnerB.tick();
        runnerA.tick();
        runnerA.tick();
        QCOMPARE(requests, 1);
    }

    // An edit made on one device before another device's run reached it wins the merge with the old next run,
    // whose run is already taken: the watcher moves past it and runs again on schedule, once.
    void aWatcherBroughtBackToATakenRunRunsAgainOnSchedule() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        Device b(server, "b", 1700000000000);
        a.rooms.seedDefaultRooms();
        a.pull();
        b.pull();
        const QJsonObject agent = a.rooms.agents().first();
        const QString id =
            createRoomWatcher(a.rooms,
                              {{"name", "CI"},
                               {"agentId", agent.value("id")},
                               {"threadId", agent.value("threadId")},
                               {"prompt", "check"},
                               {"enabled", true},
                               {"schedule", QJsonObject{{"kind", "interval"}, {"seconds", 60}}}},
                              QTimeZone::utc())
                .value("id")
                .toString();
        a.firePush(kWatchersKey);
        b.pull();
        int requests = 0;
        const AgentSend send = [&](const AgentRequest&, std::function<void(AgentResponse)> done) {
            ++requests;
            done({true, QStringLiteral("ok"), {}, {}});
        };
        WatcherRunner runnerA(a.rooms, send, QTimeZone::utc());
        WatcherRunner runnerB(b.rooms, send, QTimeZone::utc());
        for (auto [runner, device] : {std::pair{&runnerA, &a}, std::pair{&runnerB, &b}}) {
            RoomsSync* sync = &device->sync;
            runner->setClaim([sync](const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
                decided(QCoro::waitFor(sync->claimWatcherRun(watcher.value("id").toString(),
                                                             qint64(watcher.value("nextRunAt").toDouble()))));
            });
        }
        const auto tickBoth = [&] {
            runnerA.tick();
            runnerB.tick();
            for (Device* device : {&a, &b})
                device->firePush(kWatchersKey);
            a.pull();
            b.pull();
            a.pull();
        };
        a.now += 61000;
        runnerA.tick(); // A runs the watcher
        QCOMPARE(requests, 1);
        b.now += 62000;
        updateRoomWatcher(b.rooms, id, {{"name", "CI status"}}, QTimeZone::utc()); // before A's run reached B
        tickBoth();
        QCOMPARE(getRoomWatcher(a.rooms, id)->value("name").toString(), QStringLiteral("CI status"));

        for (int minute = 1; minute <= 5; ++minute) {
            a.now += 60000;
            b.now += 60000;
            tickBoth();
        }
        QCOMPARE(requests, 6); // one run a minute, on one device
        QCOMPARE(getRoomWatcher(a.rooms, id)->value("nextRunAt"),
                 getRoomWatcher(b.rooms, id)->value("nextRunAt"));
    }

    void inboxShowsOnlyRepliesNotShownYet() {
        FakeRoomsRemote server;
        Device a(server, "a", 1700000000000);
        Device b(server, "b", 1700000000000);
        a.rooms.seedDefaultRooms();
        a.pull();
        b.pull();
        const QJsonObject agent = a.rooms.agents().first();
        const QString threadId = agent.value("threadId").toString();
        // A showed R1 live; the server kept it, R2 (while no page was open) and one for a deleted agent.
        a.rooms.appendMessagesToThread(
            threadId, "local",
            {QJsonObject{
                {"id", "r-1699999990000-x"}, {"role", "assistant"}, {"content", "live"}, {"replyId", "R1"}}});
        a.rooms.markReplyRendered("R1");
        server.inbox = {{"R1", threadId, agent.value("id").toString(), "live"},
                        {"R2", threadId, agent.value("id").toString(), "while away [[REACT:👍]]"},
                        {"R3", threadId, "deleted-agent", "lost"},
                        {"R4", {}, {}, "no thread"}};
        a.drain();
        QCOMPARE(a.messageTexts(threadId), QStringList({"live", "while away"}));
        a.drain();
        QCOMPARE(a.messageTexts(threadId), QStringList({"live", "while away"}));
        // B drains before A's thread reaches it: both copies meet in the merge as one message each.
        b.drain();
        a.firePush(kThreadsKey);
        b.pull();
        QCOMPARE(b.messageTexts(threadId), QStringList({"live", "while away"}));
        b.firePush(kThreadsKey);
        a.pull();
        QCOMPARE(a.messageTexts(threadId), QStringList({"live", "while away"}));
    }
};

QTEST_GUILESS_MAIN(RoomsSyncTest)
#include "test_rooms_sync.moc"
