#include "connection/reconnect_delay.h"

#include <algorithm>
#include <cmath>

namespace tandry {

int reconnectDelayMs(int attempt, double r) {
    // Past 2^3 seconds the base is beyond the cap whatever the jitter; clamping keeps the power finite.
    const double base = kReconnectBaseMs * std::pow(2.0, std::clamp(attempt, 0, 31));
    const double deviation = std::floor(r * 0.5 * base);
    const bool odd = (int(std::floor(r * 10)) & 1) != 0;
    const double delay = odd ? base + deviation : base - deviation;
    return int(std::min(delay, double(kReconnectMaxMs)));
}

} // namespace tandry
