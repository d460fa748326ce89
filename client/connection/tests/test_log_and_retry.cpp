/*
 * Exercises the log buffer, the retry loop, the one-at-a-time action and the error type without
 * any real waiting. The retry loop gets its random numbers and its wait from the test, so delays
 * are recorded instead of slept. The action's coroutine is parked on a Pause until the test
 * resumes it, which lets the test look at the state in between.
 */
#include "connection/backoff.h"
#include "connection/log.h"
#include "connection/tandry_action.h"
#include "connection/tandry_error.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

class LogAndRetryTest : public QObject {
    Q_OBJECT

private slots:
    void logKeepsTheLastFiveThousandLines() {
        Log log;
        int calls = 0;
        const auto unsubscribe = log.onChange([&] { ++calls; });
        for (int i = 0; i < 5001; ++i)
            log.log(QString::number(i));
        QCOMPARE(log.getCount(), 5000);
        QCOMPARE(log.getLogs().first(), QStringLiteral("1"));
        QCOMPARE(log.getLogs().last(), QStringLiteral("5000"));
        // One call for each line added; dropping the oldest line brings no extra call.
        QCOMPARE(calls, 5001);
        log.clear();
        QCOMPARE(log.getCount(), 0);
        // Clearing notifies the listener as well, which makes 5001 + 1.
        QCOMPARE(calls, 5002);
        unsubscribe();
        log.log("after");
        QCOMPARE(calls, 5002);
    }

    void retriesUntilSuccessWithBoundedWaits_data() {
        QTest::addColumn<int>("maxDelay");
        QTest::addColumn<QList<double>>("randoms");
        QTest::addColumn<QList<int>>("waits");
        // A wait is the random number times the bound, as whole milliseconds: 0.4995 * 1000 =
        // 499.5 gives 500, and 0.9999 * 1000 = 999.9 gives 1000. Cutting off the fraction would
        // give 499 and 999, so the bound itself can be reached.
        QTest::newRow("default bound")
            << 1000 << QList<double>{0.0, 0.4995, 0.9999} << QList<int>{0, 500, 1000};
        QTest::newRow("custom bound") << 200 << QList<double>{0.5, 0.25, 0.1} << QList<int>{100, 50, 20};
    }

    void retriesUntilSuccessWithBoundedWaits() {
        QFETCH(int, maxDelay);
        QFETCH(QList<double>, randoms);
        QFETCH(QList<int>, waits);
        QList<int> waited;
        QList<int> counts;
        QStringList errors;
        int index = 0;
        // The parts in order: the error hook, the longest wait, the random source and the wait
        // itself. The random list has one number for each of the three failures, so a further draw
        // would run past its end.
        const Backoff retry = createBackoff({[&](const std::exception& e, int count) {
                                                 errors.append(errorMessage(e));
                                                 counts.append(count);
                                             },
                                             maxDelay, [&] { return randoms.at(index++); },
                                             [&](int ms) -> QCoro::Task<> {
                                                 waited.append(ms);
                                                 co_return;
                                             }});
        int attempts = 0;
        const int result = QCoro::waitFor(retry([&]() -> QCoro::Task<int> {
            // Attempts 1 to 3 throw and the fourth returns 42, so the hook counts from 1 and no
            // wait follows the success.
            if (++attempts <= 3)
                throw ConnectionError(QStringLiteral("fail %1").arg(attempts));
            co_return 42;
        }));
        QCOMPARE(result, 42);
        QCOMPARE(waited, waits);
        QCOMPARE(counts, (QList<int>{1, 2, 3}));
        QCOMPARE(errors, (QStringList{"fail 1", "fail 2", "fail 3"}));
    }

    void failureCountStopsAtFifty() {
        QList<int> counts;
        const Backoff retry = createBackoff({[&](const std::exception&, int count) { counts.append(count); },
                                             1000, [] { return 0.0; },
                                             [](int) -> QCoro::Task<> {
                                                 co_return;
                                             }});
        int attempts = 0;
        QCoro::waitFor(retry([&]() -> QCoro::Task<> {
            // Sixty failures, then success on attempt 61: well past the point where the count
            // stops.
            if (++attempts <= 60)
                throw std::runtime_error("no");
            co_return;
        }));
        QCOMPARE(counts.size(), 60);
        // Index 49 is the fiftieth failure, reported as 50, and the sixtieth is reported as 50
        // too. Only the reported number is capped; the attempts go on.
        QCOMPARE(counts.at(49), 50);
        QCOMPARE(counts.last(), 50);
    }

    void actionRunsOnceAtATime_data() {
        QTest::addColumn<int>("failure"); // 0 none, 1 TandryError, 2 other
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("success") << 0 << QStringList{};
        QTest::newRow("tandry error") << 1 << QStringList{"Error|Session is gone"};
        // The exception's own text, "internal detail", must not reach the user; an error of a
        // foreign type is shown under a general message.
        QTest::newRow("plain error") << 2 << QStringList{"Error|Unknown error"};
    }

    void actionRunsOnceAtATime() {
        QFETCH(int, failure);
        QFETCH(QStringList, alerts);
        std::coroutine_handle<> pending;
        int runs = 0;
        QStringList shown;
        TandryAction action(
            [&]() -> QCoro::Task<> {
                // Counted before the pause, so a second run would show up at once, even while the
                // first is still suspended.
                ++runs;
                co_await Pause{&pending};
                if (failure == 1)
                    throw TandryError(QStringLiteral("Session is gone"), true);
                if (failure == 2)
                    throw std::runtime_error("internal detail");
            },
            [&](const QString& title, const QString& message) { shown.append(title + "|" + message); });
        // Runs straight into the pause and returns with the coroutine suspended, so the loading
        // state can be checked right after.
        action.run();
        QVERIFY(action.isLoading());
        action.run(); // ignored while the first runs
        QCOMPARE(runs, 1);
        resume(pending);
        QVERIFY(!action.isLoading());
        QCOMPARE(runs, 1); // canTryAgain does not lead to a second run
        QCOMPARE(shown, alerts);
        // Once ended, the action can be started again, whether the run before succeeded or failed.
        action.run();
        QCOMPARE(runs, 2);
        // Lets the second run end while the locals it refers to still exist. In the failing rows
        // this raises another alert, after the list was compared.
        resume(pending);
    }

    void tandryErrorCarriesItsParts() {
        const TandryError error(QStringLiteral("Try later"), true);
        QCOMPARE(error.message(), QStringLiteral("Try later"));
        QVERIFY(error.canTryAgain());
        // The name differs from the class name, so code that matches on it has to use this text.
        QCOMPARE(TandryError::name(), QStringLiteral("RetryableError"));
        QCOMPARE(errorMessage(error), QStringLiteral("Try later"));
    }
};

QTEST_GUILESS_MAIN(LogAndRetryTest)
#include "test_log_and_retry.moc"
