#include "connection/life_guard.h"
#include "connection/tandry_error.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>
#include <coroutine>

using namespace tandry;
using namespace tandry::testing;

namespace {

// Counts the locals still held by coroutine frames: a frame that is never freed keeps its count.
struct Held {
    static inline int count = 0;
    Held() { ++count; }
    Held(const Held&) { ++count; }
    ~Held() { --count; }
};

// A call out on the network: answers (or fails) when the test resumes it.
QCoro::Task<QString> call(std::coroutine_handle<>* slot, bool fails, Held) {
    Held local;
    co_await Pause{slot};
    if (fails)
        throw ConnectionError("refused");
    co_return QStringLiteral("an answer long enough to live on the heap");
}

// A layer in between, as a model's action over the engine's request: it awaits through the token and would
// turn a failure into a plain outcome.
QCoro::Task<QString> layer(LifeGuard::Token life, std::coroutine_handle<>* slot, bool fails) {
    Held local;
    QString answer;
    try {
        answer = co_await whileAlive(life, call(slot, fails, Held{}));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        answer = QStringLiteral("failed");
    }
    co_await stayAlive(life);
    co_return answer;
}

struct Seen {
    QString answer;
    bool failed = false;
    bool ended = false;
};

} // namespace

class LifeGuardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Held::count = 0; }

    // The owner ends while its call is out: the coroutines awaiting it unwind instead of going on, so their
    // frames (and all they hold) are freed; nothing after the await runs, a late failure included.
    void anEndedOwnerUnwindsItsCoroutines_data() {
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("answer");
        QTest::newRow("owner lives, answered")
            << false << false << QStringLiteral("an answer long enough to live on the heap");
        QTest::newRow("owner lives, failed") << false << true << QStringLiteral("failed");
        QTest::newRow("owner ended, answered") << true << false << QString();
        QTest::newRow("owner ended, failed") << true << true << QString();
    }
    void anEndedOwnerUnwindsItsCoroutines() {
        QFETCH(bool, ends);
        QFETCH(bool, fails);
        QFETCH(QString, answer);
        auto owner = std::make_unique<LifeGuard>();
        std::coroutine_handle<> slot;
        Seen seen;
        [](LifeGuard::Token life, std::coroutine_handle<>* slot, bool fails, Seen* seen) -> QCoro::Task<> {
            Held local;
            try {
                seen->answer = co_await layer(life, slot, fails);
            } catch (const std::exception&) {
                seen->failed = true;
            }
            seen->ended = true;
        }(owner->token(), &slot, fails, &seen);
        QVERIFY(slot);
        QVERIFY(Held::count > 0);
        if (ends)
            owner.reset();
        resume(slot);
        QCOMPARE(seen.answer, answer);
        QCOMPARE(seen.ended, !ends);
        QVERIFY(!seen.failed);
        QCOMPARE(Held::count, 0);
    }

    // Several owners' calls out at once, one owner ended: only its coroutines unwind.
    void onlyTheEndedOwnersCoroutinesUnwind() {
        LifeGuard kept;
        auto ended = std::make_unique<LifeGuard>();
        std::coroutine_handle<> keptSlot;
        std::coroutine_handle<> endedSlot;
        Seen keptSeen;
        Seen endedSeen;
        const auto watch = [](QCoro::Task<QString> task, Seen* seen) -> QCoro::Task<> {
            seen->answer = co_await std::move(task);
            seen->ended = true;
        };
        watch(layer(kept.token(), &keptSlot, false), &keptSeen);
        watch(layer(ended->token(), &endedSlot, false), &endedSeen);
        ended.reset();
        resume(endedSlot);
        resume(keptSlot);
        QVERIFY(keptSeen.ended);
        QVERIFY(!endedSeen.ended);
        QCOMPARE(Held::count, 0);
    }
};

QTEST_GUILESS_MAIN(LifeGuardTest)
#include "test_life_guard.moc"
