#pragma once

namespace tandry {

// Wait before reconnection attempt `attempt` (0 for the first attempt after the last good connection), given
// one random number r from [0, 1): base 1000 * 2^attempt; a deviation of floor(r * 0.5 * base) is added when
// the first decimal digit of r is odd and subtracted when it is even; the result is capped at 5000 ms.
int reconnectDelayMs(int attempt, double r);

constexpr int kReconnectBaseMs = 1000;
constexpr int kReconnectMaxMs = 5000;
constexpr int kConnectTimeoutMs = 20000;

} // namespace tandry
