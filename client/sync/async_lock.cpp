/*
 * Keeps one permit and a queue holding a Deferred for each caller that finds it taken, so waiters
 * resume in the order they arrived.
 */
#include "sync/async_lock.h"

#include <stdexcept>

namespace tandry {

AsyncLock::AsyncLock(Scheduler* scheduler)
    : m_scheduler(scheduler) {
}

AsyncLock::~AsyncLock() {
    for (const auto& waiter : std::exchange(m_queue, {}))
        waiter.abandon();
}

QCoro::Task<> AsyncLock::lock() {
    if (m_permits > 0) {
        --m_permits;
        co_return;
    }
    Deferred<bool> turn;
    m_queue.push_back(turn);
    co_await turn;
}

void AsyncLock::unlock() {
    ++m_permits;
    if (m_permits > 1 && !m_queue.empty())
        throw std::logic_error("this.permits should never be > 0 when there is someone waiting.");
    if (m_permits == 1 && !m_queue.empty()) {
        // Taken back before the handover is scheduled, so a lock() call arriving in between finds
        // no permit and queues.
        --m_permits;
        Deferred<bool> next = m_queue.front();
        m_queue.pop_front();
        m_scheduler->schedule(QStringLiteral("lock-handover"), 0, resolveWhenCalled(next, true));
    }
}

} // namespace tandry
