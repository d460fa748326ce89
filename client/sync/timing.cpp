#include "sync/timing.h"

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"

namespace tandry {

QCoro::Task<> waitOn(Scheduler* scheduler, int ms) {
    Deferred<bool> elapsed;
    scheduler->schedule(QStringLiteral("wait"), ms, [elapsed] { elapsed.resolve(true); });
    co_await elapsed;
}

Backoff backoffOn(Scheduler* scheduler, std::function<double()> random) {
    BackoffOptions options;
    options.random = std::move(random);
    options.delay = [scheduler](int ms) {
        return waitOn(scheduler, ms);
    };
    return Backoff(std::move(options));
}

} // namespace tandry
