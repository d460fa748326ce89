#include "connection/life_guard.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>
#include <coroutine>

using namespace tandry;
using namespace tandry::testing;

namespace {

struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

// Ends on a later turn of the event loop, as a network answer does; then tells that it ran.
QCoro::Task<> nextTurn(bool* ran = nullptr) {
    co_await NextTurn{};
    if (ran)
        *ran = true;
}

// Reads its argument after its own suspension: a copy made from something stale shows there.
QCoro::Task<QString> echoAfterPause(QString text, std::coroutine_handle<>* slot) {
    co_await Pause{slot};
    co_return text;
}

} // namespace

// gcc 12's block vectoriser (on at -O2) could read, after a resumption, a register left by an earlier run of
// the coroutine: an argument copied from a local of the frame, inside a loop that suspends, reached the
// callee as garbage in every round after the first. The build turns that vectoriser off; these are the shapes
// that broke, and they only break in an optimised build.
class CoroutineLoopsTest : public QObject {
    Q_OBJECT

private slots:
    // The sync engine's wait for idle: rounds of runners, each awaited through the owner's lifetime token.
    // The owner ends in a later round, and the wait stops there.
    void everyRoundPassesTheLiveToken() {
        LifeGuard owner;
        int finished = 0;
        bool lastRan = false;
        bool done = false;
        [](LifeGuard* owner, int* finished, bool* lastRan, bool* done) -> QCoro::Task<> {
            const auto life = owner->token();
            for (int round = 0; round < 3; ++round) {
                co_await whileAlive(life, nextTurn());
                ++*finished;
                if (round == 2)
                    owner->end();
                co_await whileAlive(life, nextTurn(round == 2 ? lastRan : nullptr));
                ++*finished;
            }
            *done = true;
        }(&owner, &finished, &lastRan, &done);
        QTRY_VERIFY(lastRan);
        QCOMPARE(finished, 5);
        QVERIFY(!done);
    }

    // The same shape with any argument that is copied: a text given by value.
    void everyRoundPassesItsArgumentIntact() {
        const QString expected = QStringLiteral("a text long enough to live on the heap");
        std::coroutine_handle<> slot;
        QStringList seen;
        bool done = false;
        [](const QString* given, std::coroutine_handle<>* slot, QStringList* seen,
           bool* done) -> QCoro::Task<> {
            const QString text = *given;
            for (int round = 0; round < 3; ++round) {
                seen->append(co_await echoAfterPause(text, slot));
                seen->append(co_await echoAfterPause(text, slot));
            }
            *done = true;
        }(&expected, &slot, &seen, &done);
        while (slot)
            resume(slot);
        QVERIFY(done);
        QCOMPARE(seen, QStringList(6, expected));
    }
};

QTEST_GUILESS_MAIN(CoroutineLoopsTest)
#include "test_coroutine_loops.moc"
