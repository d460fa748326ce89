#pragma once

#include "connection/backoff.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace tandry {

// A refresh runner: any number of invalidations collapse into at most one further run of the command, runs
// never overlap, and a failing command is retried (through the backoff) until it succeeds or the runner is
// stopped.
class InvalidateSync {
public:
    using Command = std::function<QCoro::Task<>()>;

    explicit InvalidateSync(Command command, Backoff backoff = Backoff{});
    ~InvalidateSync();
    InvalidateSync(const InvalidateSync&) = delete;
    InvalidateSync& operator=(const InvalidateSync&) = delete;

    void invalidate();
    // Resolves when the runner next becomes idle after a run that started after this call.
    QCoro::Task<> invalidateAndAwait();
    // Resolves at once when idle with nobody waiting, else when the runner next becomes idle.
    QCoro::Task<> awaitQueue();
    // Releases every waiter and refuses all further requests.
    void stop();

    bool isRunning() const;
    bool isStopped() const;

private:
    struct State;
    static QCoro::Task<> run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace tandry
