#pragma once

#include "connection/tandry_error.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <coroutine>
#include <memory>
#include <optional>

namespace tandry::testing {

// Runs a task to its end on the event loop: its failure text, or an empty text when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    return QCoro::waitFor([](QCoro::Task<T> task) -> QCoro::Task<QString> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            co_return errorMessage(error);
        }
        co_return QString();
    }(std::move(task)));
}

// The outcome of a task left running on the event loop, filled in when it ends.
struct Outcome {
    std::optional<QJsonValue> value;
    QString error;
    bool done = false;
};

inline std::shared_ptr<Outcome> track(QCoro::Task<QJsonValue> task) {
    auto outcome = std::make_shared<Outcome>();
    [](QCoro::Task<QJsonValue> task, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
        try {
            outcome->value = co_await task;
        } catch (const std::exception& error) {
            outcome->error = errorMessage(error);
        }
        outcome->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// A pause inside a coroutine that the test ends by hand: `co_await Pause{&slot}`, then `resume(slot)`.
struct Pause {
    std::coroutine_handle<>* slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { *slot = handle; }
    void await_resume() const noexcept {}
};

inline void resume(std::coroutine_handle<>& slot) {
    std::exchange(slot, nullptr).resume();
}

} // namespace tandry::testing
