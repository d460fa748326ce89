#include "rooms/rooms_service.h"
#include "rooms/rooms_storage.h"
#include "rooms/rooms_sync.h"
#include "rooms/watchers.h"
#include "standin.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;
using namespace tandry::testing;

namespace {

// One device of the account: its own Rooms store and clock, live against the stand-in; its timers fire when
// the test says so.
struct Device : RoomsFixture {
    FakeScheduler timers;
    RoomsService service;
    Device(StandIn& standIn, const QString& name, qint64 start, int chatTimeoutMs = 20000)
        : service(RoomsService::Dependencies{standIn.network(), [&standIn] { return standIn.url(); }, &rooms,
                                             &timers, nullptr, Backoff(BackoffOptions{{}, 50, {}, {}}),
                                             QTimeZone::utc(), name, chatTimeoutMs}) {
        now = start;
    }
    bool quiet() { return !service.sync().isPulling() && service.sync().pushesInFlight() == 0; }
    // Pushes every pending change, then pulls and drains the inbox, and waits until all of it is done.
    void settle() {
        while (timers.fire("rooms-push:" + kAgentsKey) || timers.fire("rooms-push:" + kChannelsKey) ||
               timers.fire("rooms-push:" + kThreadsKey) || timers.fire("rooms-push:" + kWatchersKey) ||
               timers.fire("rooms-push:" + kMemoryKey) || timers.fire("rooms-push:" + kSelfProfileKey))
            QTRY_VERIFY_WITH_TIMEOUT(quiet(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 10000);
        bool done = false;
        [](RoomsService& service, bool& done) -> QCoro::Task<> {
            co_await service.refresh();
            done = true;
        }(service, done);
        QTRY_VERIFY_WITH_TIMEOUT(done && quiet(), 10000);
    }
    QStringList texts(const QString& threadId) const {
        QStringList out;
        if (const auto thread = rooms.thread(threadId))
            for (const QJsonValue& message : thread->value("messages").toArray())
                out.append(message.toObject().value("content").toString());
        return out;
    }
};

} // namespace

class TwoDevicesTest : public QObject {
    Q_OBJECT
    StandIn standIn;
    StandIn::Account account;
    AuthCredentials credentials;

    QJsonObject relayState() {
        return standIn.control("GET", "/control/accounts/" + account.id + "/agent").toObject();
    }
    int turns() { return int(relayState().value("turns").toArray().size()); }
    void script(const QJsonArray& turns) {
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/script",
                        QJsonObject{{"turns", turns}});
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
        account = standIn.createAccount();
        credentials = {account.token, account.secret};
    }

    void twoDevicesShareRoomsAndRunEachTurnOnce() {
        Device a(standIn, "device-a", 1700000000000);
        Device b(standIn, "device-b", 1700000001000);
        a.rooms.seedDefaultRooms();
        a.service.start(credentials);
        a.settle();
        b.service.start(credentials);
        b.settle();
        QCOMPARE(b.rooms.agents().size(), a.rooms.agents().size());
        QVERIFY(b.rooms.flag(kSeededKey));
        const QJsonObject claude = a.agentNamed("Claude");
        const QString thread = claude.value("threadId").toString();

        // A message sent on A, and one more while the agent still works: two turns, the second batched.
        script({QJsonObject{{"reply", "First answer"}, {"delayMs", 300}},
                QJsonObject{{"reply", "Second answer"}}});
        a.service.dispatch().send(thread, "hello");
        a.now += 10;
        a.service.dispatch().send(thread, "and this too");
        QTRY_VERIFY_WITH_TIMEOUT(!a.service.dispatch().isRunning(thread), 10000);
        QCOMPARE(a.texts(thread), QStringList({"hello", "and this too", "First answer", "Second answer"}));
        QCOMPARE(turns(), 2);

        // It shows on B; B runs nothing of it, however often it syncs and ticks.
        a.settle();
        b.settle();
        QCOMPARE(b.texts(thread), a.texts(thread));
        b.timers.fire("rooms-tick");
        b.settle();
        QCOMPARE(turns(), 2);
        QCOMPARE(b.texts(thread), a.texts(thread)); // the kept replies are not shown again from the inbox

        // The answer of a turn is lost on the way back: the retry carries the same request id, the agent runs
        // once and the reply shows once.
        script({QJsonObject{{"reply", "Made it"}, {"dropAnswer", true}}});
        const int callsBefore = int(relayState().value("calls").toInt());
        a.now += 1000;
        a.service.dispatch().send(thread, "are you there");
        QTRY_VERIFY_WITH_TIMEOUT(a.timers.isPending("rooms-retry"), 10000);
        QVERIFY(a.timers.fire("rooms-retry"));
        QTRY_VERIFY_WITH_TIMEOUT(!a.service.dispatch().isRunning(thread), 10000);
        const QJsonObject relay = relayState();
        QCOMPARE(relay.value("calls").toInt(), callsBefore + 2);
        QCOMPARE(relay.value("turns").toArray().size(), 3);
        QCOMPARE(a.texts(thread).count("Made it"), 1);
        a.settle();
        b.settle();
        QCOMPARE(b.texts(thread).count("Made it"), 1);

        // A reply the server kept while no page listened shows once on both devices, whoever drains first.
        standIn.control("POST", "/control/accounts/" + account.id + "/agent/replies",
                        QJsonObject{{"threadId", thread},
                                    {"agentId", claude.value("id")},
                                    {"reply", "While you were away"}});
        b.settle();
        a.settle();
        b.settle();
        a.settle();
        QCOMPARE(a.texts(thread).count("While you were away"), 1);
        QCOMPARE(b.texts(thread).count("While you were away"), 1);
        QCOMPARE(a.texts(thread), b.texts(thread));

        // A watcher due on both devices runs on one.
        const QJsonObject watcher =
            createRoomWatcher(a.rooms,
                              {{"name", "CI"},
                               {"agentId", claude.value("id")},
                               {"threadId", thread},
                               {"prompt", "check CI"},
                               {"enabled", true},
                               {"schedule", QJsonObject{{"kind", "interval"}, {"everyMs", 60000}}}},
                              QTimeZone::utc());
        a.settle();
        b.settle();
        QVERIFY(getRoomWatcher(b.rooms, watcher.value("id").toString()));
        a.now += 120000;
        b.now += 120000;
        const int before = turns();
        script({QJsonObject{{"reply", "CI is green"}}});
        b.timers.fire("rooms-tick");
        a.timers.fire("rooms-tick");
        QTRY_COMPARE_WITH_TIMEOUT(turns(), before + 1, 10000);
        QTest::qWait(300); // room for a second run, were one started
        a.timers.fire("rooms-tick");
        b.timers.fire("rooms-tick");
        QTest::qWait(300);
        QCOMPARE(turns(), before + 1);
        a.settle();
        b.settle();
        a.settle();
        QCOMPARE(a.texts(thread).count("CI is green"), 1);
        QCOMPARE(b.texts(thread).count("CI is green"), 1);
    }

    // Over the stand-in: pins, removed reactions, deleted and cleared messages stay so on both devices and
    // the kept replies do not come back; a device's own claim is its own; a document too large for the
    // server stays local while the others sync.
    void decisionsClaimsAndSizeHoldOverTheStandIn() {
        const StandIn::Account other = standIn.createAccount();
        const AuthCredentials creds{other.token, other.secret};
        Device a(standIn, "device-a", 1700000000000);
        Device b(standIn, "device-b", 1700000001000);
        a.rooms.seedDefaultRooms();
        a.service.start(creds);
        a.settle();
        b.service.start(creds);
        b.settle();
        const QJsonObject claude = a.agentNamed("Claude");
        const QString thread = claude.value("threadId").toString();
        a.rooms.appendMessagesToThread(
            thread, "local",
            {QJsonObject{{"id", "u-1700000000100-aaaa"},
                         {"role", "user"},
                         {"content", "keep me"},
                         {"reactions", QJsonArray{"👍", "🎉"}}},
             QJsonObject{{"id", "u-1700000000200-bbbb"}, {"role", "user"}, {"content", "delete me"}}});
        a.settle();
        b.settle();
        a.now += 1000;
        a.rooms.togglePinMessage(thread, "u-1700000000100-aaaa");
        a.rooms.toggleMessageReaction(thread, "u-1700000000100-aaaa", "👍");
        a.rooms.deleteMessage(thread, "u-1700000000200-bbbb");
        a.settle();
        b.settle();
        a.settle();
        for (Device* device : {&a, &b}) {
            QCOMPARE(device->texts(thread), QStringList({"keep me"}));
            const QJsonObject kept =
                device->rooms.thread(thread)->value("messages").toArray().at(0).toObject();
            QVERIFY(kept.value("pinned").toBool());
            QCOMPARE(kept.value("reactions").toArray(), QJsonArray({"🎉"}));
        }

        // A reply shown live on A, kept by the server; A clears the thread; B never shows it again.
        standIn.control(
            "POST", "/control/accounts/" + other.id + "/agent/script",
            QJsonObject{{"turns", QJsonArray{QJsonObject{{"reply", "noted [[MEMORY:likes tea]]"}}}}});
        a.now += 1000;
        a.service.dispatch().send(thread, "remember this");
        QTRY_VERIFY_WITH_TIMEOUT(!a.service.dispatch().isRunning(thread), 10000);
        QCOMPARE(a.texts(thread).last(), QStringLiteral("noted"));
        a.settle();
        b.settle();
        a.now += 1000;
        a.rooms.clearThreadMessages(thread);
        a.settle();
        b.settle();
        a.settle();
        QCOMPARE(b.texts(thread), QStringList());
        QCOMPARE(a.texts(thread), QStringList());

        // A retry that meets this device's own claim of the run still runs it, here only.
        const qint64 due = 1700000060000;
        const auto claim = [](RoomsSync& sync, qint64 dueAt, ClaimAnswer& out, bool& done) -> QCoro::Task<> {
            out = co_await sync.claimWatcherRun("wt-claim", dueAt);
            done = true;
        };
        for (auto [device, expected] : {std::pair{&a, ClaimAnswer::Won}, std::pair{&a, ClaimAnswer::Won},
                                        std::pair{&b, ClaimAnswer::Taken}}) {
            ClaimAnswer answer = ClaimAnswer::Failed;
            bool done = false;
            claim(device->service.sync(), due, answer, done);
            QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
            QCOMPARE(answer, expected);
        }

        // A thread too large for the server stays on A with a problem shown; the agents still sync.
        const QString big = a.agentNamed("Coder").value("threadId").toString();
        a.rooms.appendMessagesToThread(big, "local",
                                       {QJsonObject{{"id", "u-1700000000300-cccc"},
                                                    {"role", "user"},
                                                    {"content", QString(13 << 20, u'x')}}});
        a.settle();
        QCOMPARE(a.service.sync().problems().size(), 1);
        a.rooms.createAgent({{"name", "Late"}, {"gatewayType", "tui"}, {"machineId", "local"}});
        a.settle();
        b.settle();
        QVERIFY(!b.agentNamed("Late").isEmpty());
        QVERIFY(b.texts(big).isEmpty());
    }

    // The second device decides too: its pin, reactions and delete stay on both devices after the next sync,
    // beside what the first device did meanwhile, and the later decision on a pin wins whichever made it.
    void theSecondDevicesDecisionsStay() {
        const StandIn::Account other = standIn.createAccount();
        const AuthCredentials creds{other.token, other.secret};
        Device a(standIn, "device-a", 1700000000000);
        Device b(standIn, "device-b", 1700000001000);
        a.rooms.seedDefaultRooms();
        a.service.start(creds);
        a.settle();
        b.service.start(creds);
        b.settle();
        const QString thread = a.agentNamed("Claude").value("threadId").toString();
        const QString kept = "u-1700000000100-aaaa";
        const QString gone = "u-1700000000200-bbbb";
        a.rooms.appendMessagesToThread(
            thread, "local",
            {QJsonObject{
                 {"id", kept}, {"role", "user"}, {"content", "keep me"}, {"reactions", QJsonArray{"👍"}}},
             QJsonObject{{"id", gone}, {"role", "user"}, {"content", "delete me"}}});
        a.settle();
        b.settle();
        QCOMPARE(b.texts(thread), QStringList({"keep me", "delete me"}));

        const auto keptOn = [&](Device& device) {
            for (const QJsonValue& value : device.rooms.thread(thread)->value("messages").toArray())
                if (value.toObject().value("id").toString() == kept)
                    return value.toObject();
            return QJsonObject();
        };
        const auto reactions = [&](Device& device) {
            QStringList out;
            for (const QJsonValue& value : keptOn(device).value("reactions").toArray())
                out.append(value.toString());
            out.sort();
            return out;
        };

        b.now += 1000;
        b.rooms.togglePinMessage(thread, kept);
        b.rooms.toggleMessageReaction(thread, kept, "👍");
        b.rooms.toggleMessageReaction(thread, kept, "🎉");
        b.rooms.deleteMessage(thread, gone);
        a.now = b.now;
        a.rooms.toggleMessageReaction(thread, kept, "🔥"); // at the same time, on the other device
        b.settle();
        a.settle();
        b.settle();
        for (Device* device : {&a, &b}) {
            QCOMPARE(device->texts(thread), QStringList({"keep me"}));
            QVERIFY(keptOn(*device).value("pinned").toBool());
            QCOMPARE(reactions(*device), QStringList({"🎉", "🔥"}));
        }

        // The first device unpins later: that holds on both, and the next syncs change nothing.
        a.now = b.now + 1000;
        a.rooms.togglePinMessage(thread, kept);
        a.settle();
        b.settle();
        a.settle();
        b.settle();
        for (Device* device : {&a, &b}) {
            QCOMPARE(device->texts(thread), QStringList({"keep me"}));
            QVERIFY(!keptOn(*device).value("pinned").toBool());
            QCOMPARE(reactions(*device), QStringList({"🎉", "🔥"}));
        }
    }

    void activityIsPolledAndAChatCallHasATimeLimit() {
        const StandIn::Account other = standIn.createAccount();
        Device device(standIn, "device-c", 1700000000000, 600);
        device.rooms.seedDefaultRooms();
        device.service.start({other.token, other.secret});
        device.settle();
        // The page's timers: a pull every 7 s and a watcher tick every 30 s, each running on after it fires.
        QVERIFY(device.timers.isPending("rooms-pull") && device.timers.isPending("rooms-tick"));
        QVERIFY(device.timers.fire("rooms-pull"));
        QVERIFY(device.timers.isPending("rooms-pull"));
        QTRY_VERIFY_WITH_TIMEOUT(device.quiet(), 5000);
        device.service.start({other.token, other.secret}); // a second start adds no timers
        int repeating = 0;
        for (const auto& [handle, timer] : device.timers.pending)
            repeating += timer.first == u"rooms-pull" || timer.first == u"rooms-tick";
        QCOMPARE(repeating, 2);
        device.settle();
        const QJsonObject claude = device.agentNamed("Claude");
        const QString thread = claude.value("threadId").toString();
        const QString agentId = claude.value("id").toString();
        standIn.control(
            "POST", "/control/accounts/" + other.id + "/agent/script",
            QJsonObject{
                {"turns", QJsonArray{QJsonObject{{"reply", "Slow"},
                                                 {"delayMs", 400},
                                                 {"steps", QJsonArray{QJsonObject{{"kind", "read"},
                                                                                  {"text", "a.txt"}}}}},
                                     QJsonObject{{"reply", "Too slow"}, {"delayMs", 2000}}}}});
        device.service.dispatch().send(thread, "read it");
        // The direct thread's conversation id is the agent's id.
        ActivityPoller& poller = device.service.activity();
        poller.start({{agentId, agentId, "tui", {}}});
        // Polls follow one another on the timer; the test fires it until the turn shows.
        for (int i = 0; i < 40 && !poller.isWorking(agentId, false); ++i) {
            QTest::qWait(25);
            device.timers.fire("rooms-activity");
        }
        QVERIFY(poller.isWorking(agentId, false));
        QCOMPARE(poller.activityOf(agentId).steps.first().value("text").toString(), QStringLiteral("a.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!device.service.dispatch().isRunning(thread), 5000);
        QVERIFY(device.timers.fire("rooms-activity"));
        QTRY_VERIFY_WITH_TIMEOUT(poller.activityOf(agentId).done, 5000);
        poller.stop();
        QVERIFY(!device.timers.isPending("rooms-activity"));

        // A turn longer than the call's limit fails with the time-out, which is not tried again.
        device.now += 1000;
        device.service.dispatch().send(thread, "and this");
        QTRY_VERIFY_WITH_TIMEOUT(!device.service.dispatch().isRunning(thread), 10000);
        QCOMPARE(device.texts(thread).last(),
                 QStringLiteral("⚠️ Claude couldn't reply: Network request timed out"));
        QVERIFY(!device.timers.isPending("rooms-retry"));
    }
};

QTEST_GUILESS_MAIN(TwoDevicesTest)
#include "test_two_devices.moc"
