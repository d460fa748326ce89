/*
 * Runs a command with at most one run at a time and folds all requests made during a run into a
 * single further one. invalidate either starts the run loop or marks another pass as owed, and the
 * loop releases the waiters once nothing is owed. Stopping is final: later requests return at
 * once.
 */
#include "sync/invalidate_sync.h"

#include "sync/waiters.h"

namespace tandry {

// Shared with the running coroutine, so that a run outliving its owner finds its state intact.
struct InvalidateSync::State {
    State(Command command, Backoff backoff)
        : command(std::move(command))
        , backoff(std::move(backoff)) {}
    Command command;
    Backoff backoff;
    bool running = false;
    bool owed = false;
    bool stopped = false;
    Waiters waiters;
};

InvalidateSync::InvalidateSync(Command command, Backoff backoff)
    : m_state(std::make_shared<State>(std::move(command), std::move(backoff))) {
}

InvalidateSync::~InvalidateSync() {
    stop();
}

void InvalidateSync::invalidate() {
    if (m_state->stopped)
        return;
    if (m_state->running) {
        m_state->owed = true;
        return;
    }
    // Set before run, which may execute the command, and so a nested invalidate, before it
    // returns.
    m_state->running = true;
    m_state->owed = false;
    run(m_state);
}

QCoro::Task<> InvalidateSync::invalidateAndAwait() {
    if (m_state->stopped)
        co_return;
    auto state = m_state;
    // Waiting begins before the request, as a command that never suspends would release the
    // waiters inside invalidate.
    auto waiting = state->waiters.wait();
    invalidate();
    co_await std::move(waiting);
}

QCoro::Task<> InvalidateSync::awaitQueue() {
    if (m_state->stopped || (!m_state->running && m_state->waiters.empty()))
        co_return;
    // Keeps the waiters alive should this object be destroyed during the wait.
    auto state = m_state;
    co_await state->waiters.wait();
}

void InvalidateSync::stop() {
    if (m_state->stopped)
        return;
    // A command under way is not interrupted; run sees the flag when it returns.
    m_state->stopped = true;
    m_state->waiters.releaseAll();
}

bool InvalidateSync::isRunning() const {
    return m_state->running;
}

bool InvalidateSync::isStopped() const {
    return m_state->stopped;
}

QCoro::Task<> InvalidateSync::run(std::shared_ptr<State> state) {
    for (;;) {
        // Kept in a named variable: gcc 12 destroys a temporary closure inside a co_await expression twice.
        const auto attempt = [state]() -> QCoro::Task<> {
            if (state->stopped)
                co_return;
            co_await state->command();
        };
        co_await state->backoff(attempt);
        if (state->stopped) {
            state->running = false;
            state->waiters.releaseAll();
            co_return;
        }
        // Three requests during one pass lead to one more pass, not three.
        if (state->owed) {
            state->owed = false;
            continue;
        }
        state->running = false;
        state->waiters.releaseAll();
        co_return;
    }
}

} // namespace tandry
