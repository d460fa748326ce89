#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace tandry {

// Parks a coroutine for good: the work it belongs to ended with its owner, so nothing may run after this
// point.
struct Abandon {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// Awaits `task` for an owner that may be destroyed meanwhile: once `alive` is false the caller never resumes.
template <typename T> QCoro::Task<T> whileAlive(std::shared_ptr<bool> alive, QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_await Abandon{};
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

} // namespace tandry
