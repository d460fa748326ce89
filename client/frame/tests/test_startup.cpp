/*
 * Runs a start-up sequencer against fake steps and checks the order of the steps, the signed-in
 * result and how failures and delays are handled. Each test fills a StartupSteps with lambdas that
 * record, throw or wait, starts the sequencer and lets QTRY_VERIFY turn the event loop until a
 * decision is made. The decision and the end of the run are separate states: after a timeout the
 * sequencer has decided but is still running.
 */
#include "frame/startup_sequencer.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::frame;
using namespace std::chrono_literals;

namespace {

// Lets a test hold a step open and release it later.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A step that finishes at once, for places where the sequencer expects something to await.
QCoro::Task<> ready() {
    co_return;
}

// Takes the credentials by value so that the coroutine frame owns them; a reference could dangle
// if the task outlived the caller's argument.
QCoro::Task<std::optional<AuthCredentials>> stored(std::optional<AuthCredentials> credentials) {
    co_return credentials;
}

const AuthCredentials kCredentials{QStringLiteral("token"), QStringLiteral("c2VjcmV0")};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // The steps run in order; without credentials nothing is restored (so no request is sent) and the
    // welcome screen shows; the voice key is given only when set.
    void runsTheStepsInOrder_data() {
        QTest::addColumn<bool>("hasCredentials");
        QTest::addColumn<QString>("voiceKey");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("signed out") << false << ""
                                    << QStringList{"theme",      "fonts",       "crypto",
                                                   "background", "credentials", "notifications"};
        QTest::newRow("signed in with a voice key")
            << true << "key" << QStringList{"theme",       "fonts",   "crypto",        "background",
                                            "credentials", "restore", "notifications", "voice"};
    }
    void runsTheStepsInOrder() {
        QFETCH(bool, hasCredentials);
        QFETCH(QString, voiceKey);
        QFETCH(QStringList, order);
        // Declared before the sequencer because the lambdas append to it by reference, so it has
        // to outlive the run.
        QStringList steps;
        StartupSteps s;
        s.applyTheme = [&] {
            steps << "theme";
        };
        s.loadFontsInBackground = [&] {
            steps << "fonts";
        };
        s.cryptoReady = [&] {
            steps << "crypto";
            return ready();
        };
        s.paintBackground = [&] {
            steps << "background";
        };
        s.readCredentials = [&] {
            steps << "credentials";
            // nullopt is the signed-out case, in which the expected order has no "restore" entry.
            return stored(hasCredentials ? std::optional(kCredentials) : std::nullopt);
        };
        s.restore = [&](AuthCredentials) {
            steps << "restore";
            return ready();
        };
        s.setupNotifications = [&] {
            steps << "notifications";
            return ready();
        };
        s.voiceKey = voiceKey;
        s.setVoiceKey = [&](const QString&) {
            steps << "voice";
        };
        StartupSequencer sequencer(s);
        sequencer.start();
        QTRY_VERIFY(sequencer.decided());
        QCOMPARE(steps, order);
        QCOMPARE(sequencer.signedIn(), hasCredentials);
        QVERIFY(!sequencer.running());
    }

    // A secret of the wrong length fails the restore: signed out, and the credentials were not touched (the
    // sequencer has no way to remove them).
    void aFailedRestoreGivesTheWelcomeScreen() {
        // The steps not assigned here keep their initial state, and the sequencer still has to
        // reach a decision with them.
        StartupSteps s;
        s.readCredentials = [] {
            return stored(kCredentials);
        };
        s.restore = [](AuthCredentials) -> QCoro::Task<> {
            throw std::runtime_error("Invalid secret key length: 6, expected 32");
            // Never reached, but it makes the lambda a coroutine. The exception is then kept in
            // the task and surfaces where the task is awaited, not at the call itself.
            co_return;
        };
        StartupSequencer sequencer(s);
        sequencer.start();
        QTRY_VERIFY(sequencer.decided());
        QVERIFY(!sequencer.signedIn());
        QVERIFY(!sequencer.running());
    }

    // A hung step: the watchdog gives the welcome screen; the late success then signs the screens in.
    void theWatchdogCutsAHungStartUpShort() {
        Gate gate;
        StartupSteps s;
        s.readCredentials = [] {
            return stored(kCredentials);
        };
        // The suspended coroutine reads gate through the lambda's captures, so both the gate and
        // the stored lambda must stay alive until it resumes.
        s.setupNotifications = [&]() -> QCoro::Task<> {
            co_await qCoro(&gate, &Gate::opened);
        };
        StartupSequencer sequencer(s, 30ms);
        QSignalSpy changes(&sequencer, &StartupSequencer::stateChanged);
        sequencer.start();
        // Nothing has run the event loop since start, so the 30 ms timer cannot have fired yet.
        QVERIFY(!sequencer.decided());
        QTRY_VERIFY(sequencer.decided());
        QVERIFY(sequencer.timedOut());
        QVERIFY(!sequencer.signedIn());
        QVERIFY(sequencer.running());
        // A signal is not remembered for later listeners. Emitting it after the timeout works
        // because the step is already waiting by then; emitted before start, it would be lost and
        // the run would never end.
        emit gate.opened();
        QTRY_VERIFY(!sequencer.running());
        QVERIFY(sequencer.signedIn());
        QCOMPARE(sequencer.credentials()->token, QString("token"));
    }

    // A second start in direct succession must not run the steps again, so the credentials are
    // read once.
    void startsOnce() {
        int reads = 0;
        StartupSteps s;
        s.readCredentials = [&] {
            ++reads;
            return stored(std::nullopt);
        };
        StartupSequencer sequencer(s);
        sequencer.start();
        sequencer.start();
        QTRY_VERIFY(sequencer.decided());
        QCOMPARE(reads, 1);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
