#pragma once

#include "connection/life_guard.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace tandry {

struct BackoffOptions {
    // Called with every failure and the failure count so far (which stops growing at 50). Default: nothing.
    std::function<void(const std::exception& error, int failureCount)> onError;
    int maxDelay = 1000;
    // Uniform in [0, 1); default: the system's generator.
    std::function<double()> random;
    // Waits the given milliseconds; default: a timer on the event loop.
    std::function<QCoro::Task<>(int ms)> delay;
};

// Resolves after `ms` milliseconds without blocking the event loop.
QCoro::Task<> delay(int ms);

// Retries a failing asynchronous action without limit, waiting round(r * maxDelay) ms before each retry.
class Backoff {
public:
    explicit Backoff(BackoffOptions options = {});

    template <typename Action> auto operator()(Action action) const -> decltype(action()) {
        return run(m_options, std::move(action));
    }

    const BackoffOptions& options() const { return m_options; }

private:
    template <typename Action> static auto run(BackoffOptions options, Action action) -> decltype(action()) {
        using Result = typename decltype(action())::value_type;
        int failures = 0;
        for (;;) {
            std::exception_ptr failure;
            try {
                if constexpr (std::is_void_v<Result>) {
                    co_await action();
                    co_return;
                } else {
                    co_return co_await action();
                }
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failures < 50)
                ++failures;
            if (options.onError) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& error) {
                    options.onError(error, failures);
                } catch (...) {
                }
            }
            co_await options.delay(waitMs(options));
        }
    }

    static int waitMs(const BackoffOptions& options);

    BackoffOptions m_options;
};

Backoff createBackoff(BackoffOptions options = {});

// The shared retry wrapper with the defaults (errors ignored, 0 to 1000 ms).
template <typename Action> auto backoff(Action action) -> decltype(action()) {
    return Backoff{}(std::move(action));
}

} // namespace tandry
