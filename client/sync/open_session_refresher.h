#pragma once

#include "connection/scheduler.h"

#include <QString>
#include <optional>

namespace tandry {

class Sync;

// The session on screen is re-read every 5 s while its agent thinks, else every 30 s, while the application
// is active. Activity alone leaves the timer running; only a change of `thinking` re-arms it.
class OpenSessionRefresher {
public:
    explicit OpenSessionRefresher(Sync& sync);
    ~OpenSessionRefresher();
    OpenSessionRefresher(const OpenSessionRefresher&) = delete;
    OpenSessionRefresher& operator=(const OpenSessionRefresher&) = delete;

    void setOpenSession(const QString& sessionId);
    const QString& openSession() const { return m_openSession; }
    // Arms the timer afresh for the open session and the application's state (none unless active).
    void reschedule();
    // A session's state changed in the store: re-arms the timer when it is the open one and `thinking`
    // flipped.
    void onSessionChanged(const QString& sessionId);

private:
    Sync& m_sync;
    QString m_openSession;
    std::optional<Scheduler::Handle> m_timer;
    bool m_thinking = false; // the flag the timer's period was chosen for
};

} // namespace tandry
