/*
 * Re-reads the open session's messages through a chain of single timers: each firing asks for a
 * resync, then `reschedule` picks the next delay. Nothing here watches the application state, so
 * `reschedule` has to be called when it changes.
 */
#include "sync/open_session_refresher.h"

#include "store/storage.h"
#include "sync/sync.h"

namespace tandry {

namespace {
constexpr int kThinkingRefetchMs = 5000;
constexpr int kIdleRefetchMs = 30000;
} // namespace

OpenSessionRefresher::OpenSessionRefresher(Sync& sync)
    : m_sync(sync) {
}

OpenSessionRefresher::~OpenSessionRefresher() {
    // The pending callback holds `this` and must not fire after destruction.
    if (m_timer)
        m_sync.scheduler().cancel(*m_timer);
}

void OpenSessionRefresher::setOpenSession(const QString& sessionId) {
    m_openSession = sessionId;
    reschedule();
}

void OpenSessionRefresher::reschedule() {
    Scheduler& scheduler = m_sync.scheduler();
    if (m_timer)
        scheduler.cancel(*m_timer);
    m_timer.reset();
    if (m_openSession.isEmpty() || m_sync.appState() != u"active")
        return;
    const Session* session = m_sync.storage().session(m_openSession);
    m_thinking = session && session->thinking;
    const int interval = m_thinking ? kThinkingRefetchMs : kIdleRefetchMs;
    m_timer = scheduler.schedule(QString::fromUtf8("open-session-refetch"), interval, [this] {
        // This handle has fired; clearing it keeps `reschedule` from cancelling a spent timer.
        m_timer.reset();
        if (!m_openSession.isEmpty())
            m_sync.resyncSessionMessages(m_openSession);
        reschedule();
    });
}

void OpenSessionRefresher::onSessionChanged(const QString& sessionId) {
    if (!m_timer || sessionId.isEmpty() || sessionId != m_openSession)
        return; // not running (no open session, or not active), or another session
    const Session* session = m_sync.storage().session(m_openSession);
    // Compared with the flag the current delay was chosen for, not with the previous event.
    if ((session && session->thinking) != m_thinking)
        reschedule();
}

} // namespace tandry
