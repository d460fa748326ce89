#pragma once

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"

#include <QCoroTask>
#include <utility>
#include <vector>

namespace tandry {

// Coroutines parked until a runner next becomes idle. Releasing swaps the list out first, so a released
// waiter that parks again joins the next round instead of being released twice.
class Waiters {
public:
    Waiters() = default;
    Waiters(const Waiters&) = delete;
    Waiters& operator=(const Waiters&) = delete;
    // Waiters left when the runner ends unwind (see LifeGuard) rather than wait for ever.
    ~Waiters() {
        for (const auto& waiter : std::exchange(m_waiters, {}))
            waiter.abandon();
    }

    bool empty() const { return m_waiters.empty(); }

    QCoro::Task<> wait() {
        Deferred<bool> waiter;
        m_waiters.push_back(waiter);
        co_await waiter;
    }

    void releaseAll() {
        auto released = std::exchange(m_waiters, {});
        for (const auto& waiter : released)
            waiter.resolve(true);
    }

private:
    std::vector<Deferred<bool>> m_waiters;
};

} // namespace tandry
