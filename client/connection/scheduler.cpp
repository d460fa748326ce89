/*
 * Runs one-shot callbacks on QTimers, tracked by handle until they fire or are cancelled.
 */
#include "connection/scheduler.h"

#include <QTimer>

namespace tandry {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
    for (auto& [handle, timer] : m_timers)
        delete timer;
}

Scheduler::Handle QtScheduler::schedule(const QString&, int ms, std::function<void()> callback) {
    const Handle handle = m_next++;
    auto* timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, handle, callback = std::move(callback)] {
        // Forgetting the handle first lets the callback schedule again, or cancel its own handle
        // without effect.
        cancel(handle);
        callback();
    });
    m_timers.emplace(handle, timer);
    timer->start(ms);
    return handle;
}

void QtScheduler::cancel(Handle handle) {
    const auto it = m_timers.find(handle);
    if (it == m_timers.end())
        return;
    it->second->stop();
    // The timer may be emitting timeout right now, so it must not be deleted on the spot.
    it->second->deleteLater();
    m_timers.erase(it);
}

} // namespace tandry
