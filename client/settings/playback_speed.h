#pragma once

#include <QString>

namespace tandry {

// The read-out speed's steps: 0.5, 0.75, 1, 1.25, 1.5, 2, then 0.5 again. A stored speed that is not within
// 0.01 of a step goes to the first.
double nextPlaybackSpeed(double current);

// "0.8x": one decimal, halves rounded up.
QString formatPlaybackSpeed(double speed);

} // namespace tandry
