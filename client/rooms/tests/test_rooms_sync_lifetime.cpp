/*
 * Destroys a RoomsSync while its calls to a fake server are still unanswered, then waits past the
 * answer delay and checks that nothing was written. The first test leaves a pull, an inbox drain
 * and a watcher claim open; the second leaves one push open.
 */
#include "rooms/rooms_storage.h"
#include "rooms/rooms_sync.h"
#include "support/fake_rooms_remote.h"
#include "support/rooms_fixture.h"

#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

// Sync ended (the page closed, the user signed out) while its server calls are still out: the answers that
// come later change nothing and touch nothing that is gone.
class RoomsSyncLifetimeTest : public QObject {
    Q_OBJECT

private slots:
    void answersAfterTheEndAreDropped() {
        RoomsFixture device;
        FakeRoomsRemote server;
        FakeScheduler timers;
        device.rooms.seedDefaultRooms();
        server.inbox = {{"R1", "t", "a", "late"}};
        server.delayMs = 30;
        auto sync = std::make_unique<RoomsSync>(device.rooms, server, accountSealer(), timers, "d");
        const QString agentsBefore = *device.store->get(kAgentsKey);
        sync->pull();
        sync->drainReplyInbox();
        sync->claimWatcherRun("w", 1);
        QVERIFY(sync->isPulling());
        sync.reset();
        // The wait is five times the 30 ms answer delay, so late answers get their turn in the
        // event loop before the checks.
        QTest::qWait(150);
        QCOMPARE(server.sets, 0);
        QCOMPARE(*device.store->get(kAgentsKey), agentsBefore);
        QVERIFY(!device.rooms.isReplyRendered("R1"));
        QVERIFY(timers.pending.empty());
        device.rooms.saveSelfProfile("After", {}); // nobody listens any more
    }

    void aPushLeftRunningEndsWithItsOwner() {
        RoomsFixture device;
        FakeRoomsRemote server;
        FakeScheduler timers;
        auto sync = std::make_unique<RoomsSync>(device.rooms, server, accountSealer(), timers, "d");
        QCoro::waitFor(sync->pull());
        // The delay is set only after the first pull has finished, so that it holds up just the
        // push fired below, which must still be running at the reset.
        server.delayMs = 30;
        device.rooms.saveSelfProfile("Ann", {});
        QVERIFY(timers.fire("rooms-push:" + kSelfProfileKey));
        QCOMPARE(sync->pushesInFlight(), 1);
        sync.reset();
        QTest::qWait(150);
        QCOMPARE(server.sets, 0);
    }
};

QTEST_GUILESS_MAIN(RoomsSyncLifetimeTest)
#include "test_rooms_sync_lifetime.moc"
