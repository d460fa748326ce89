#include "settings/playback_speed.h"

#include <array>
#include <cmath>

namespace tandry {

namespace {
constexpr std::array<double, 6> kSpeeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

double nextPlaybackSpeed(double current) {
    for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
        if (std::abs(kSpeeds[i] - current) < 0.01)
            return kSpeeds[(i + 1) % kSpeeds.size()];
    }
    return kSpeeds.front();
}

QString formatPlaybackSpeed(double speed) {
    if (!std::isfinite(speed))
        speed = 1.0;
    // Qt rounds a half to even (0.75 -> "0.8" but 1.25 -> "1.2"); the speeds read as 1.3x.
    const double rounded = std::floor(speed * 10.0 + 0.5) / 10.0;
    return QString::number(rounded, 'f', 1) + QLatin1Char('x');
}

} // namespace tandry
