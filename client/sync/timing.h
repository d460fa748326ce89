#pragma once

#include "connection/backoff.h"
#include "connection/life_guard.h"
#include "connection/scheduler.h"

#include <QCoroTask>

namespace tandry {

// Resolves after `ms` milliseconds of the given timers. With an owner's token the wait neither starts nor
// ends once the owner is gone (its timers may be gone with it).
QCoro::Task<> waitOn(Scheduler* scheduler, int ms, LifeGuard::Token owner = {});

// The shared retry policy (0 to 1000 ms, without limit) whose waits run on the given timers, for the owner of
// the token.
Backoff backoffOn(Scheduler* scheduler, std::function<double()> random = {}, LifeGuard::Token owner = {});

} // namespace tandry
