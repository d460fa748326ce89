#pragma once

#include "connection/scheduler.h"

#include <QString>
#include <functional>
#include <map>
#include <utility>

namespace tandry::testing {

// Timers on a virtual clock: nothing fires until the test moves the clock. Timers due at the same moment fire
// in the order they were scheduled; a timer scheduled while firing fires in the same advance when it falls
// due.
class VirtualScheduler final : public Scheduler {
public:
    Handle schedule(const QString& purpose, int ms, std::function<void()> callback) override;
    void cancel(Handle handle) override;

    qint64 now() const { return m_now; }
    void advanceTo(qint64 time);
    void advanceBy(qint64 ms) { advanceTo(m_now + ms); }
    // Fires everything due now (zero-delay timers included).
    void runDue() { advanceTo(m_now); }
    int pending() const { return int(m_timers.size()); }
    // Milliseconds until the pending timer of that purpose fires (the soonest if several), or -1.
    qint64 dueIn(const QString& purpose) const;

private:
    struct Timer {
        qint64 due;
        QString purpose;
        std::function<void()> callback;
    };
    std::map<std::pair<qint64, Handle>, Handle> m_order;
    std::map<Handle, Timer> m_timers;
    qint64 m_now = 0;
    Handle m_next = 1;
};

} // namespace tandry::testing
