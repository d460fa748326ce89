#pragma once

#include "connection/scheduler.h"

#include <memory>

namespace tandry {

// The timers an object uses: the one it was given (a test's), or real ones of its own.
class SchedulerRef {
public:
    explicit SchedulerRef(Scheduler* given)
        : m_own(given ? nullptr : std::make_unique<QtScheduler>())
        , m_scheduler(given ? given : m_own.get()) {}
    Scheduler* operator->() const { return m_scheduler; }
    Scheduler& operator*() const { return *m_scheduler; }

private:
    std::unique_ptr<Scheduler> m_own;
    Scheduler* m_scheduler;
};

} // namespace tandry
