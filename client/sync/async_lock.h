#pragma once

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"
#include "connection/life_guard.h"
#include "sync/scheduler_ref.h"

#include <QCoroTask>
#include <deque>
#include <exception>

namespace tandry {

// A single-permit lock served first come, first served. A released permit passes to the first waiter on the
// next turn of the event loop, so the next holder starts after the releasing caller's current step.
class AsyncLock {
public:
    explicit AsyncLock(Scheduler* scheduler = nullptr);
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;
    // Callers still waiting for the permit unwind (see LifeGuard): the lock ended with its owner.
    ~AsyncLock();

    QCoro::Task<> lock();
    // Throws std::logic_error when the permit count would show a free permit while someone waits.
    void unlock();

    // Runs `operation` holding the lock and releases it even when the operation fails.
    template <typename Operation> auto inLock(Operation operation) -> decltype(operation()) {
        using Result = typename decltype(operation())::value_type;
        co_await lock();
        std::exception_ptr failure;
        if constexpr (std::is_void_v<Result>) {
            try {
                co_await operation();
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            unlock();
            if (failure)
                std::rethrow_exception(failure);
        } else {
            std::optional<Result> result;
            try {
                result = co_await operation();
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            unlock();
            if (failure)
                std::rethrow_exception(failure);
            co_return std::move(*result);
        }
    }

    bool isHeld() const { return m_permits == 0; }
    int waiting() const { return int(m_queue.size()); }

private:
    SchedulerRef m_scheduler;
    int m_permits = 1;
    std::deque<Deferred<bool>> m_queue;
};

} // namespace tandry
