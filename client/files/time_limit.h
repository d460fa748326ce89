#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace tandry {

class Completion : public QObject {
    Q_OBJECT
signals:
    void done();
};

namespace detail {
template <typename T> struct Race {
    std::optional<T> value;
    Completion completion;
};

template <typename T> QCoro::Task<> finishRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    T value = co_await std::move(task);
    race->value = std::move(value);
    emit race->completion.done();
}
} // namespace detail

// The task's result, or nullopt when it has not ended within `limit` (it then runs on, unheard).
template <typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<detail::Race<T>>();
    detail::finishRace(std::move(task), race);
    if (!race->value)
        co_await qCoro(&race->completion, &Completion::done, limit);
    co_return race->value;
}

} // namespace tandry
