#pragma once

#include "connection/backoff.h"
#include "connection/scheduler.h"

#include <QCoroTask>

namespace tandry {

// Resolves after `ms` milliseconds of the given timers.
QCoro::Task<> waitOn(Scheduler* scheduler, int ms);

// The shared retry policy (0 to 1000 ms, without limit) whose waits run on the given timers.
Backoff backoffOn(Scheduler* scheduler, std::function<double()> random = {});

} // namespace tandry
