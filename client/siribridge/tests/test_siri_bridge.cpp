/*
 * Drives the bridge on a virtual clock, so its 2-second delay can be tested to the millisecond
 * without waiting. The Fixture counts the builds and records the time and text of each write
 * attempt; the tests set the text, trigger, advance the clock and then compare. Comparing builds
 * with writes tells a skipped write from a timer that never fired.
 */
#include "siribridge/siri_bridge.h"
#include "support/virtual_scheduler.h"

#include <QTest>

using namespace tandry;

namespace {

// The bridge over a virtual clock, a state whose snapshot text the test sets, and a recording writer.
struct Fixture {
    // Declared before the bridge and so destroyed after it: the bridge's destructor cancels a
    // pending timer on this clock.
    testing::VirtualScheduler clock;
    std::optional<QString> text = QStringLiteral("{\"v\":1}");
    bool writeFails = false;
    // Runs inside a write, which lets a test change the state at that moment.
    std::function<void()> duringWrite;
    QList<QPair<qint64, QString>> writes; // when, what
    int builds = 0;
    // Both callbacks capture this and read the members at call time, so a test can change the text
    // or the outcome between rounds.
    SiriBridge bridge{SiriBridge::Dependencies{[this] {
                                                   ++builds;
                                                   return text;
                                               },
                                               [this](const QString& json) -> std::optional<QString> {
                                                   // Recorded before the outcome is decided, so failed
                                                   // attempts count as well.
                                                   writes.append({clock.now(), json});
                                                   if (duringWrite)
                                                       duringWrite();
                                                   return writeFails ? std::optional<QString>(QStringLiteral(
                                                                           "write: No space left on device"))
                                                                     : std::nullopt;
                                               },
                                               &clock}};
};

} // namespace

class TestSiriBridge : public QObject {
    Q_OBJECT

private slots:
    void outsideTheDesktopProgramNothingStarts() {
        Fixture f;
        f.bridge.start(false);
        f.bridge.trigger();
        // The trigger before start is ignored too: no timer is pending, and none fires later.
        QCOMPARE(f.clock.pending(), 0);
        f.clock.advanceBy(10000);
        QVERIFY(f.writes.isEmpty());
        QCOMPARE(f.builds, 0);
    }

    void startWritesOnceAfterTheDelayAndASecondStartDoesNothing() {
        Fixture f;
        f.bridge.start(true);
        f.bridge.start(true);
        QCOMPARE(f.clock.pending(), 1);
        // One millisecond short of the delay, then the last one: the write falls at exactly 2000.
        f.clock.advanceBy(1999);
        QVERIFY(f.writes.isEmpty());
        f.clock.advanceBy(1);
        QCOMPARE(f.writes, (QList<QPair<qint64, QString>>{{2000, QStringLiteral("{\"v\":1}")}}));
    }

    void changesWhileArmedAreAbsorbedAndTheStateAtFiringIsWritten() {
        Fixture f;
        f.bridge.start(true);
        f.clock.advanceBy(2000);
        // Drops the first write, so only what follows is compared; the build count is not reset.
        f.writes.clear();

        f.text = QStringLiteral("first change");
        f.bridge.trigger(); // at 2000
        f.clock.advanceBy(100);
        f.text = QStringLiteral("second change");
        f.bridge.trigger(); // at 2100: absorbed
        f.clock.advanceBy(10000);
        // The timer armed at 2000 fires at 4000. The trigger at 2100 neither moves it to 4100 nor
        // adds a second one, and the text is the one set last.
        QCOMPARE(f.writes, (QList<QPair<qint64, QString>>{{4000, QStringLiteral("second change")}}));
        QCOMPARE(f.builds, 2);
    }

    void theSameTextIsNotWrittenAgain() {
        Fixture f;
        f.bridge.start(true);
        f.clock.advanceBy(2000);
        f.bridge.trigger();
        f.clock.advanceBy(2000);
        // The second round does build, and only the comparison with the last written text stops
        // the write.
        QCOMPARE(f.builds, 2);
        QCOMPARE(f.writes.size(), 1);
    }

    void aFailedWriteIsRetriedByTheNextTrigger() {
        Fixture f;
        f.writeFails = true;
        f.bridge.start(true);
        f.clock.advanceBy(2000);
        QCOMPARE(f.writes.size(), 1);
        // Nothing retries on its own: the failure is silent until the next change.
        f.clock.advanceBy(10000);
        QCOMPARE(f.writes.size(), 1);

        f.writeFails = false;
        f.bridge.trigger();
        f.clock.advanceBy(2000);
        QCOMPARE(f.writes.size(), 2);
        // The text has not changed between the attempts, so the second write shows that a failed
        // text is not remembered as written.
        QCOMPARE(f.writes.last().second, f.writes.first().second);
        // Now remembered: the same text is not written a third time.
        f.bridge.trigger();
        f.clock.advanceBy(2000);
        QCOMPARE(f.writes.size(), 2);
    }

    void aChangeDuringTheWriteArmsTheNextRound() {
        Fixture f;
        f.duringWrite = [&f] {
            f.duringWrite = nullptr;
            f.text = QStringLiteral("changed while writing");
            f.bridge.trigger();
        };
        f.bridge.start(true);
        f.clock.advanceBy(2000);
        // The timer was cleared before the write, so the trigger inside it could arm a new one.
        QVERIFY(f.bridge.isArmed());
        f.clock.advanceBy(2000);
        QCOMPARE(f.writes.size(), 2);
        QCOMPARE(f.writes.last(), (QPair<qint64, QString>{4000, QStringLiteral("changed while writing")}));
    }

    void signedOutNothingIsWrittenAndTheLastFileStays() {
        Fixture f;
        f.bridge.start(true);
        f.clock.advanceBy(2000);
        f.text = std::nullopt; // the token is gone
        f.bridge.trigger();
        f.clock.advanceBy(2000);
        // The second build ran and returned nothing, which ends the round before the writer is
        // called.
        QCOMPARE(f.builds, 2);
        QCOMPARE(f.writes.size(), 1);
        QVERIFY(!f.bridge.isArmed());
    }
};

QTEST_GUILESS_MAIN(TestSiriBridge)
#include "test_siri_bridge.moc"
