/*
 * Fills in the default random source and timer, so that the retry loop can call both unchecked,
 * and computes each wait.
 */
#include "connection/backoff.h"

#include <QCoroTimer>
#include <QRandomGenerator>
#include <chrono>
#include <cmath>

namespace tandry {

QCoro::Task<> delay(int ms) {
    return QCoro::sleepFor(std::chrono::milliseconds(ms));
}

Backoff::Backoff(BackoffOptions options)
    : m_options(std::move(options)) {
    if (!m_options.random)
        m_options.random = [] {
            return QRandomGenerator::global()->generateDouble();
        };
    if (!m_options.delay)
        m_options.delay = [](int ms) {
            return delay(ms);
        };
}

// The wait does not grow with the failures: with maxDelay 1000, a draw of 0.25 gives 250 ms and
// 0.9996 rounds up to 1000.
int Backoff::waitMs(const BackoffOptions& options) {
    return int(std::lround(options.random() * options.maxDelay));
}

Backoff createBackoff(BackoffOptions options) {
    return Backoff(std::move(options));
}

} // namespace tandry
