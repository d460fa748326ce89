/*
 * Replaces clock-driven timers with a table of callbacks that a test sets off by purpose.
 * schedule() files a callback under a fresh handle and cancel() or fire() takes it out, while the
 * history of requested lengths is kept.
 */
#include "manual_scheduler.h"

namespace tandry::testing {

Scheduler::Handle ManualScheduler::schedule(const QString& purpose, int ms, std::function<void()> callback) {
    const Handle handle = m_next++;
    m_pending.emplace(handle, Timer{purpose, std::move(callback)});
    m_history.append({purpose, ms});
    return handle;
}

void ManualScheduler::cancel(Handle handle) {
    m_pending.erase(handle);
}

bool ManualScheduler::fire(const QString& purpose) {
    // Handles grow, so the map's order is the order of scheduling.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.purpose == purpose) {
            // Taken out before it runs, since the callback may schedule or cancel timers itself.
            auto callback = std::move(it->second.callback);
            m_pending.erase(it);
            callback();
            return true;
        }
    }
    return false;
}

bool ManualScheduler::isPending(const QString& purpose) const {
    for (const auto& [handle, timer] : m_pending)
        if (timer.purpose == purpose)
            return true;
    return false;
}

QList<int> ManualScheduler::requested(const QString& purpose) const {
    QList<int> out;
    for (const auto& request : m_history)
        if (request.purpose == purpose)
            out.append(request.ms);
    return out;
}

} // namespace tandry::testing
