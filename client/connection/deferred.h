#pragma once

#include "connection/life_guard.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tandry {

// A value that arrives later through a callback, awaitable by one coroutine. Settling resumes the waiting
// coroutine at once, inside the settling call; settling twice keeps the first outcome.
template <typename T> class Deferred {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        bool settled = false;
    };

public:
    Deferred()
        : m_state(std::make_shared<State>()) {}

    void resolve(T value) const {
        if (m_state->settled)
            return;
        m_state->value = std::move(value);
        settle();
    }

    void reject(std::exception_ptr error) const {
        if (m_state->settled)
            return;
        m_state->error = std::move(error);
        settle();
    }

    // Ends the wait of an owner that is gone: the waiting coroutine unwinds with OwnerGone (see LifeGuard).
    void abandon() const { reject(std::make_exception_ptr(OwnerGone{})); }

    bool isSettled() const { return m_state->settled; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() {
            if (state->error)
                std::rethrow_exception(state->error);
            return std::move(*state->value);
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void settle() const {
        m_state->settled = true;
        if (auto waiter = std::exchange(m_state->waiter, nullptr))
            waiter.resume();
    }

    std::shared_ptr<State> m_state;
};

// A callback that resolves `deferred` with `value`, for a timer or a queue that may end without calling it
// (its owner ended): the last copy of it dropped uncalled abandons the wait, so that the waiting frame is
// freed.
template <typename T> std::function<void()> resolveWhenCalled(Deferred<T> deferred, T value) {
    struct Guard {
        Deferred<T> deferred;
        T value;
        ~Guard() { deferred.abandon(); }
    };
    const std::shared_ptr<Guard> guard(new Guard{std::move(deferred), std::move(value)});
    return [guard] {
        guard->deferred.resolve(std::move(guard->value));
    };
}

} // namespace tandry
