#include "sync/timing.h"

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"

namespace tandry {

QCoro::Task<> waitOn(Scheduler* scheduler, int ms, LifeGuard::Token owner) {
    co_await stayAlive(owner);
    Deferred<bool> elapsed;
    // A scheduler that ends with the owner drops the wait uncalled: the wait then unwinds.
    scheduler->schedule(QStringLiteral("wait"), ms, resolveWhenCalled(elapsed, true));
    co_await elapsed;
    co_await stayAlive(owner);
}

Backoff backoffOn(Scheduler* scheduler, std::function<double()> random, LifeGuard::Token owner) {
    BackoffOptions options;
    options.random = std::move(random);
    options.delay = [scheduler, owner](int ms) {
        return waitOn(scheduler, ms, owner);
    };
    return Backoff(std::move(options));
}

} // namespace tandry
