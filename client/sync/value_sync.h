#pragma once

#include "connection/backoff.h"
#include "sync/waiters.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace tandry {

// A latest-value writer: values are processed one at a time and those that arrive meanwhile collapse into the
// newest. A failing command is retried (through the backoff) until it succeeds or the writer is stopped.
template <typename T> class ValueSync {
public:
    using Command = std::function<QCoro::Task<>(T value)>;

    explicit ValueSync(Command command, Backoff backoff = Backoff{})
        : m_state(std::make_shared<State>(std::move(command), std::move(backoff))) {}
    ~ValueSync() { stop(); }
    ValueSync(const ValueSync&) = delete;
    ValueSync& operator=(const ValueSync&) = delete;

    void setValue(T value) {
        if (m_state->stopped)
            return;
        m_state->latest = std::move(value);
        if (!m_state->processing) {
            m_state->processing = true;
            process(m_state);
        }
    }

    QCoro::Task<> setValueAndAwait(T value) {
        if (m_state->stopped)
            co_return;
        auto state = m_state;
        auto waiting = state->waiters.wait();
        setValue(std::move(value));
        co_await std::move(waiting);
    }

    QCoro::Task<> awaitQueue() {
        if (m_state->stopped || (!m_state->processing && m_state->waiters.empty()))
            co_return;
        auto state = m_state;
        co_await state->waiters.wait();
    }

    void stop() {
        if (m_state->stopped)
            return;
        m_state->stopped = true;
        m_state->waiters.releaseAll();
    }

    bool isProcessing() const { return m_state->processing; }

private:
    struct State {
        State(Command command, Backoff backoff)
            : command(std::move(command))
            , backoff(std::move(backoff)) {}
        Command command;
        Backoff backoff;
        std::optional<T> latest; // set while a value waits to be processed
        bool processing = false;
        bool stopped = false;
        Waiters waiters;
    };

    static QCoro::Task<> process(std::shared_ptr<State> state) {
        while (state->latest && !state->stopped) {
            T value = std::move(*state->latest);
            state->latest.reset();
            // Kept in a named variable: gcc 12 destroys a temporary closure inside a co_await expression
            // twice.
            const auto attempt = [state, value]() -> QCoro::Task<> {
                if (state->stopped)
                    co_return;
                co_await state->command(value);
            };
            co_await state->backoff(attempt);
            if (state->stopped) {
                state->processing = false;
                state->waiters.releaseAll();
                co_return;
            }
        }
        state->processing = false;
        state->waiters.releaseAll();
    }

    std::shared_ptr<State> m_state;
};

} // namespace tandry
