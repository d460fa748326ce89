#pragma once

#include <QDateTime>

#include <functional>

namespace tandry {

// Where Rooms takes the time and its random letters from, so tests can run on a fake clock with
// predictable ids. Empty members fall back to the system clock and the system generator.
struct RoomsClock {
    std::function<qint64()> now; // ms since the epoch
    std::function<int()> digit;  // 0..35, one random base-36 letter

    qint64 nowMs() const { return now ? now() : QDateTime::currentMSecsSinceEpoch(); }
    QString letters(int count) const;
};

} // namespace tandry
