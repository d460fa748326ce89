/*
 * Tests how activity events are grouped into batches, on a virtual clock and with a delay of 2000
 * ms. Each test feeds events to the accumulator and checks the recorded flushes. Quiet events wait
 * for the timer, while a first sight of a session, a changed flag or a large jump in time goes out
 * at once.
 */
#include "support/virtual_scheduler.h"
#include "sync/activity_accumulator.h"

#include <QTest>

using namespace tandry;
using tandry::testing::VirtualScheduler;

namespace {
// One batch as the handler received it, with the virtual time at which it came.
struct Flush {
    qint64 at;
    ActivityUpdateAccumulator::Batch batch;
};
// The time comes before the flags here, unlike in ActivityUpdate, so that quiet events need only
// an id and a time.
ActivityUpdate activity(const QString& id, qint64 activeAt, bool thinking = false, bool active = true) {
    return ActivityUpdate{id, active, activeAt, thinking};
}
} // namespace

class ActivityAccumulatorTest : public QObject {
    Q_OBJECT

    VirtualScheduler clock;
    QList<Flush> flushes;
    std::unique_ptr<ActivityUpdateAccumulator> accumulator;

    // Delivers each event at its own time (its activeAt), as the channel would.
    void deliver(const QList<ActivityUpdate>& events) {
        for (const auto& event : events) {
            clock.advanceTo(event.activeAt);
            accumulator->addUpdate(event);
        }
    }

private slots:
    void init() {
        // Assigning in place drops timers left by the previous test and sets the time back to 0,
        // while the address given to the accumulator stays the same.
        clock = VirtualScheduler{};
        flushes.clear();
        accumulator = std::make_unique<ActivityUpdateAccumulator>(
            [this](const ActivityUpdateAccumulator::Batch& batch) {
                flushes.append({clock.now(), batch});
            },
            2000, &clock);
    }

    void quietEventsFlushAtMostTheDelayAfterTheFirstUnflushedOne() {
        // The event at 0 flushes at once. The one at 100 starts the timer, due at 2100, and the
        // one at 1500 joins it without moving it. The event at 2500 starts a new wait, which ends
        // at 4500.
        deliver({activity("s", 0), activity("s", 100), activity("s", 1500), activity("s", 2500)});
        clock.advanceTo(10000);
        QCOMPARE(flushes.size(), 3);
        QCOMPARE(flushes[0].at, 0); // first sight of the session
        QCOMPARE(flushes[0].batch.value("s").activeAt, 0);
        QCOMPARE(flushes[1].at, 2100);
        QCOMPARE(flushes[1].batch.value("s").activeAt, 1500);
        QCOMPARE(flushes[2].at, 4500);
        QCOMPARE(flushes[2].batch.value("s").activeAt, 2500);
    }

    void urgentChangesFlushAtOnceWithEverythingPending_data() {
        QTest::addColumn<ActivityUpdate>("next");
        QTest::addColumn<bool>("urgent");
        QTest::newRow("thinking flips") << activity("a", 1000, true) << true;
        QTest::newRow("goes inactive") << activity("a", 1000, false, false) << true;
        // The limit is exclusive: 60000 ms after the last event of the session is still quiet, one
        // more is urgent.
        QTest::newRow("jump of 60001 ms") << activity("a", 60001) << true;
        QTest::newRow("jump of 60000 ms") << activity("a", 60000) << false;
        QTest::newRow("same flags, close time") << activity("a", 1000) << false;
        QTest::newRow("first event of another session") << activity("c", 1000) << true;
    }
    void urgentChangesFlushAtOnceWithEverythingPending() {
        QFETCH(ActivityUpdate, next);
        QFETCH(bool, urgent);
        // Both sessions are made known first, since a first sight is urgent by itself and would
        // hide what the row tests. Those two flushes are cleared before the event under test.
        accumulator->addUpdate(activity("a", 0));
        accumulator->addUpdate(activity("b", 0));
        accumulator->addUpdate(activity("b", 500)); // waits for the timer
        flushes.clear();
        accumulator->addUpdate(next);
        if (!urgent) {
            QVERIFY(flushes.isEmpty());
            return;
        }
        QCOMPARE(flushes.size(), 1);
        QCOMPARE(flushes[0].batch.value(next.id), next);
        QCOMPARE(flushes[0].batch.value("b").activeAt, 500); // the waiting one goes along
        QCOMPARE(accumulator->pendingCount(), 0);
        clock.advanceTo(5000);
        QCOMPARE(flushes.size(), 1); // the timer was cancelled
    }

    void tenQuietEventsReachTheHandlerOnceAndAFlipAtOnce() {
        accumulator->addUpdate(activity("s", 0));
        // The events come at 150, 300 and so on to 1500. Were the timer restarted by each, the
        // flush would come at 3500 instead of 2150.
        for (int i = 1; i <= 10; ++i) {
            clock.advanceTo(i * 150);
            accumulator->addUpdate(activity("s", i * 150));
        }
        clock.advanceTo(2149); // the timer runs from the first unflushed event, at 150
        QCOMPARE(flushes.size(), 1);
        clock.advanceTo(2150);
        QCOMPARE(flushes.size(), 2);
        QCOMPARE(flushes[1].batch.value("s").activeAt, 1500);
        // The flag alone makes this urgent: the clock stays at 2150 and the flush is there without
        // any advance.
        accumulator->addUpdate(activity("s", 2200, true));
        QCOMPARE(flushes.size(), 3);
    }

    void cancelDropsPendingAndResetForgetsWhatWasHandedOn() {
        accumulator->addUpdate(activity("s", 0));
        accumulator->addUpdate(activity("s", 10));
        // The event at 10 was waiting, so without the cancel a second flush would have come by
        // 5000.
        accumulator->cancel();
        clock.advanceTo(5000);
        QCOMPARE(flushes.size(), 1);
        accumulator->addUpdate(activity("s", 5000)); // still known: waits
        QCOMPARE(flushes.size(), 1);
        accumulator->reset();
        accumulator->addUpdate(activity("s", 5010)); // forgotten: urgent again
        QCOMPARE(flushes.size(), 2);
        QCOMPARE(flushes[1].batch.size(), 1);
        accumulator->flush(); // nothing pending: no empty batch
        QCOMPARE(flushes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(ActivityAccumulatorTest)
#include "test_activity_accumulator.moc"
