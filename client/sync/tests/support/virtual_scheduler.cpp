/*
 * Keeps each timer in two maps, one by handle and one sorted by due time and then handle, which
 * must change together. Advancing the clock fires timers from the front of the sorted map.
 */
#include "support/virtual_scheduler.h"

namespace tandry::testing {

Scheduler::Handle VirtualScheduler::schedule(const QString& purpose, int ms, std::function<void()> callback) {
    const Handle handle = m_next++;
    const qint64 due = m_now + qMax(0, ms);
    m_timers.emplace(handle, Timer{due, purpose, std::move(callback)});
    m_order.emplace(std::make_pair(due, handle), handle);
    return handle;
}

void VirtualScheduler::cancel(Handle handle) {
    const auto it = m_timers.find(handle);
    if (it == m_timers.end())
        return;
    m_order.erase({it->second.due, handle});
    m_timers.erase(it);
}

qint64 VirtualScheduler::dueIn(const QString& purpose) const {
    for (const auto& [key, handle] : m_order) {
        if (m_timers.at(handle).purpose == purpose)
            return key.first - m_now;
    }
    return -1;
}

void VirtualScheduler::advanceTo(qint64 time) {
    while (!m_order.empty() && m_order.begin()->first.first <= time) {
        const auto [key, handle] = *m_order.begin();
        m_order.erase(m_order.begin());
        // The timer has left both maps before its callback runs, so the callback may schedule or
        // cancel others; the extracted node keeps the callback alive meanwhile.
        auto node = m_timers.extract(handle);
        // Callbacks see their own due time: in advanceTo(200) from 0, a 100 ms timer runs at 100
        // and a 50 ms one it schedules runs at 150.
        m_now = key.first;
        node.mapped().callback();
    }
    m_now = qMax(m_now, time);
}

} // namespace tandry::testing
