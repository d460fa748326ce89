/*
 * Steps InvalidateSync, ValueSync and AsyncLock through exact interleavings of calls, without real
 * time or real work. A run of the gated command stays open until the test ends it with succeed or
 * fail, giving the run's index counted from 0, and timers fire when the test moves the virtual
 * clock. Checks can therefore sit between any two steps. A fresh clock and command are made for
 * each test, and the runners reach them through plain pointers.
 */
#include "support/gated_command.h"
#include "support/virtual_scheduler.h"
#include "sync/async_lock.h"
#include "sync/invalidate_sync.h"
#include "sync/timing.h"
#include "sync/value_sync.h"

#include <QTest>

using namespace tandry;
using tandry::testing::GatedCommand;
using tandry::testing::VirtualScheduler;

class RunnersTest : public QObject {
    Q_OBJECT

    VirtualScheduler* clock = nullptr;
    GatedCommand* command = nullptr;

    // The constant 0.5 makes the backoff predictable: the first retry comes exactly 500 ms after
    // the failure. The caller owns the returned runner.
    InvalidateSync* makeRunner() {
        return new InvalidateSync([this] { return command->run(); }, backoffOn(clock, [] { return 0.5; }));
    }

private slots:
    void init() {
        clock = new VirtualScheduler;
        command = new GatedCommand;
    }
    // Runs after the test body has returned, so the runner local to it is gone before the command
    // and clock it points to.
    void cleanup() {
        delete command;
        delete clock;
    }

    // Whatever the number of calls during a run, they owe one more run together: ten calls give
    // two runs, not eleven.
    void invalidationsDuringARunCollapseIntoOne_data() {
        QTest::addColumn<int>("invalidations");
        QTest::addColumn<int>("runs");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("three") << 3 << 2;
        QTest::newRow("ten") << 10 << 2;
    }
    void invalidationsDuringARunCollapseIntoOne() {
        QFETCH(int, invalidations);
        QFETCH(int, runs);
        std::unique_ptr<InvalidateSync> runner(makeRunner());
        runner->invalidate();
        QCOMPARE(command->started(), 1);
        for (int i = 0; i < invalidations; ++i)
            runner->invalidate();
        QCOMPARE(command->started(), 1); // never overlaps
        command->succeed(0);
        QCOMPARE(command->started(), runs);
        // Without an owed run there is no run 1 to finish.
        if (runs == 2)
            command->succeed(1);
        QCOMPARE(command->started(), runs);
        QVERIFY(!runner->isRunning());
    }

    void awaitQueueAndInvalidateAndAwaitWaitForTheOwedRun() {
        std::unique_ptr<InvalidateSync> runner(makeRunner());
        auto idle = runner->awaitQueue();
        QVERIFY(idle.isReady()); // an idle runner answers at once

        runner->invalidate();
        auto queue = runner->awaitQueue();
        // Asked while run 0 is going, which may have started from older data, so this has to wait
        // for run 1.
        auto owed = runner->invalidateAndAwait();
        QVERIFY(!queue.isReady());
        command->succeed(0); // the run that was going when they asked
        QVERIFY(!queue.isReady());
        QVERIFY(!owed.isReady());
        QCOMPARE(command->started(), 2);
        command->succeed(1);
        QVERIFY(queue.isReady());
        QVERIFY(owed.isReady());
    }

    void failingRunsAreRetriedUntilTheySucceed() {
        std::unique_ptr<InvalidateSync> runner(makeRunner());
        auto done = runner->invalidateAndAwait();
        command->fail(0);
        QCOMPARE(command->started(), 1); // waits the backoff first
        clock->advanceBy(499);
        QCOMPARE(command->started(), 1);
        clock->advanceBy(1);
        QCOMPARE(command->started(), 2);
        // Run 1 is going here, so this call owes a run beyond the retry. Run 1 fails, run 2
        // succeeds 500 ms later, and run 3 is the owed one: four starts, and the first caller is
        // answered after the last.
        runner->invalidate(); // coalesced while retrying, not lost
        command->fail(1);
        clock->advanceBy(500);
        command->succeed(2);
        QVERIFY(!done.isReady());
        QCOMPARE(command->started(), 4);
        command->succeed(3);
        QVERIFY(done.isReady());
    }

    void stopReleasesWaitersAndPreventsFurtherRuns() {
        std::unique_ptr<InvalidateSync> runner(makeRunner());
        runner->invalidate();
        runner->invalidate();
        auto waiting = runner->awaitQueue();
        runner->stop();
        // Waiters are let go at once, although run 0 is still open; its later end must not start
        // the owed run.
        QVERIFY(waiting.isReady());
        command->succeed(0);
        QCOMPARE(command->started(), 1);
        runner->invalidate();
        QCOMPARE(command->started(), 1);
        QVERIFY(runner->invalidateAndAwait().isReady());
        QVERIFY(runner->awaitQueue().isReady());
    }

    void stopDuringBackoffDoesNotStartTheCommandAgain() {
        std::unique_ptr<InvalidateSync> runner(makeRunner());
        runner->invalidate();
        command->fail(0);
        runner->stop();
        // Well past the 500 ms backoff, so a retry timer left alive would have started run 1.
        clock->advanceBy(1000);
        QCOMPARE(command->started(), 1);
        QVERIFY(!runner->isRunning());
    }

    void valueSyncProcessesOnlyTheNewestWaitingValue() {
        ValueSync<int> writer([this](int value) { return command->run(value); },
                              backoffOn(clock, [] { return 0.0; }));
        writer.setValue(1);
        // Value 2 is replaced by 3 before its turn and never written. Its caller is still
        // answered, but not until 3 has gone through, including the retry.
        auto settled = writer.setValueAndAwait(2);
        writer.setValue(3);
        QCOMPARE(command->values, QVariantList{QVariant(1)});
        command->succeed(0);
        QCOMPARE(command->values, QVariantList({1, 3}));
        QVERIFY(!settled.isReady());
        command->fail(1); // retried with the same value
        clock->runDue();
        QCOMPARE(command->values, QVariantList({1, 3, 3}));
        command->succeed(2);
        QVERIFY(settled.isReady());
        QVERIFY(!writer.isProcessing());
        QVERIFY(writer.awaitQueue().isReady());
    }

    void valueSyncStopDropsWaitingValues() {
        ValueSync<int> writer([this](int value) { return command->run(value); },
                              backoffOn(clock, [] { return 0.0; }));
        writer.setValue(1);
        // Waits behind the open write of 1, so stop() has something to drop; the 3 set after
        // stopping is ignored too.
        writer.setValue(2);
        auto waiting = writer.awaitQueue();
        writer.stop();
        QVERIFY(waiting.isReady());
        command->succeed(0);
        writer.setValue(3);
        QCOMPARE(command->values, QVariantList{QVariant(1)});
    }

    void lockServesWaitersInCallOrderAfterAZeroDelayTimer() {
        AsyncLock lock(clock);
        QStringList order;
        // Taken at once as the lock is free, so both operations below have to queue.
        auto first = lock.lock();
        QVERIFY(first.isReady());
        auto second = lock.inLock([&]() -> QCoro::Task<> {
            order << "second";
            co_return;
        });
        auto third = lock.inLock([&]() -> QCoro::Task<int> {
            order << "third";
            co_return 3;
        });
        QCOMPARE(lock.waiting(), 2);
        lock.unlock();
        QVERIFY(order.isEmpty()); // the hand-over waits for the next turn
        // The lock counts as held between unlock() and the hand-over, which keeps a newcomer from
        // getting in ahead of those waiting.
        QVERIFY(lock.isHeld());
        clock->runDue();
        QCOMPARE(order, QStringList({"second", "third"}));
        QVERIFY(third.isReady());
        QVERIFY(!lock.isHeld());
    }

    void lockIsReleasedWhenTheOperationFails() {
        AsyncLock lock(clock);
        bool caught = false;
        // The pointers are passed as parameters because a coroutine copies those into its frame,
        // while captures would stay in this temporary lambda.
        [](AsyncLock* lock, bool* caught) -> QCoro::Task<> {
            try {
                co_await lock->inLock([]() -> QCoro::Task<> {
                    throw std::runtime_error("boom");
                    // Never reached, but it makes the lambda a coroutine, so the exception travels
                    // through the task instead of leaving the call itself.
                    co_return;
                });
            } catch (const std::runtime_error&) {
                *caught = true;
            }
        }(&lock, &caught);
        QVERIFY(caught);
        QVERIFY(!lock.isHeld());
    }
};

QTEST_GUILESS_MAIN(RunnersTest)
#include "test_runners.moc"
