#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace tandry {

// The client's one lifetime rule for coroutines. A coroutine that can outlive the object that started it (a
// sign-out ends the sync engine, a closed screen ends its action) takes the object's LifeGuard token before
// its first suspension and passes every later co_await through it: `co_await whileAlive(token, task)`, or
// `co_await stayAlive(token)` right after a plain co_await. Once the object is gone the coroutine unwinds
// from that point with `OwnerGone`: nothing after it runs, failures included, and whoever awaits it unwinds
// too, up to the coroutine nobody awaits, which ends quietly. Every frame on the way is freed.
class LifeGuard {
public:
    class Token {
    public:
        Token() = default; // belongs to no owner: never ends
        bool alive() const { return !m_alive || *m_alive; }

    private:
        friend class LifeGuard;
        explicit Token(std::shared_ptr<const bool> alive)
            : m_alive(std::move(alive)) {}
        std::shared_ptr<const bool> m_alive;
    };

    LifeGuard() = default;
    ~LifeGuard() { end(); }
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;

    Token token() const { return Token(m_alive); }
    // Ends the owner's life before its destructor takes its members down (their ends may resume coroutines).
    void end() { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Thrown where a coroutine finds its owner gone. Not a std::exception, so handlers of failures let it by, and
// every `catch (...)` passes it on (`catch (const OwnerGone&) { throw; }` first): it must reach the root.
struct OwnerGone {};

// What `stayAlive` gives: never suspends and holds only a flag, so that gcc 12, which destroys a temporary
// inside a co_await expression twice, has nothing to free twice.
struct AliveCheck {
    bool alive;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const {
        if (!alive)
            throw OwnerGone{};
    }
};

// `co_await stayAlive(token)`: goes on while the owner lives; unwinds with `OwnerGone` once it is gone.
inline AliveCheck stayAlive(const LifeGuard::Token& token) {
    return AliveCheck{token.alive()};
}

// Awaits `task`; its result or failure reaches the caller only while the owner still lives.
template <typename T> QCoro::Task<T> whileAlive(LifeGuard::Token token, QCoro::Task<T> task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await stayAlive(token);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await stayAlive(token);
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

} // namespace tandry
