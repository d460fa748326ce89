#pragma once

#include "connection/tandry_error.h"

#include <QCoroTask>
#include <QString>
#include <coroutine>

namespace tandry::testing {

// Runs a task to its end on the event loop: its failure text, or an empty text when it succeeded.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor([](QCoro::Task<T> task) -> QCoro::Task<QString> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            co_return errorMessage(error);
        }
        co_return QString();
    }(std::move(task)));
}

// A pause inside a coroutine that the test ends by hand: `co_await Pause{&slot}`, then `resume(slot)`.
struct Pause {
    std::coroutine_handle<>* slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { *slot = handle; }
    void await_resume() const noexcept {}
};

inline void resume(std::coroutine_handle<>& slot)
{
    std::exchange(slot, nullptr).resume();
}

} // namespace tandry::testing
