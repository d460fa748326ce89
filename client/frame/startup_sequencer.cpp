/*
 * Runs the start-up steps one after another in a coroutine while a single-shot timer limits how
 * long the screens stay undecided. start() arms the timer and launches run(), which passes its
 * result to finish(); the timer and finish() share m_decided, so whichever comes first settles the
 * outcome. The timeout does not cancel the steps: they go on, and finish() can still turn a
 * timed-out start-up into a signed-in one.
 */
#include "frame/startup_sequencer.h"

namespace tandry::frame {

StartupSequencer::StartupSequencer(StartupSteps steps, std::chrono::milliseconds watchdog, QObject* parent)
    : QObject(parent)
    , m_steps(std::move(steps)) {
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(watchdog);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (m_decided)
            return;
        m_timedOut = true;
        m_decided = true;
        m_signedIn = false;
        emit stateChanged();
    });
}

StartupSequencer::~StartupSequencer() {
    *m_alive = false;
}

void StartupSequencer::start() {
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_watchdog.start();
    emit stateChanged();
    run();
}

QCoro::Task<> StartupSequencer::run() {
    // The coroutine holds its own reference to the shared flag, because the object may be
    // destroyed during a co_await and reading m_alive afterwards would touch freed memory.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<AuthCredentials> credentials;
    try {
        if (m_steps.applyTheme)
            m_steps.applyTheme();
        if (m_steps.loadFontsInBackground)
            m_steps.loadFontsInBackground();
        if (m_steps.cryptoReady) {
            co_await m_steps.cryptoReady();
            if (!*alive)
                co_return;
        }
        if (m_steps.paintBackground)
            m_steps.paintBackground();
        if (m_steps.readCredentials) {
            credentials = co_await m_steps.readCredentials();
            if (!*alive)
                co_return;
        }
        if (credentials && m_steps.restore) {
            const AuthCredentials stored = *credentials;
            co_await m_steps.restore(stored);
            if (!*alive)
                co_return;
        }
        if (m_steps.setupNotifications) {
            co_await m_steps.setupNotifications();
            if (!*alive)
                co_return;
        }
        if (!m_steps.voiceKey.isEmpty() && m_steps.setVoiceKey)
            m_steps.setVoiceKey(m_steps.voiceKey);
    } catch (const std::exception&) {
        // A step may throw after the object is gone, so the flag is tested before a member is
        // used.
        if (*alive)
            finish(std::nullopt);
        co_return;
    }
    finish(credentials);
}

void StartupSequencer::finish(std::optional<AuthCredentials> credentials) {
    m_watchdog.stop();
    m_running = false;
    m_credentials = credentials;
    // A late success still signs the screens in; a late failure leaves the welcome screen as it is.
    if (!m_decided || credentials) {
        m_decided = true;
        m_signedIn = credentials.has_value();
    }
    emit stateChanged();
}

} // namespace tandry::frame
