#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

// Time labels of the message list: the clock time beside a card, the day separators between messages, and the
// sideways drag that reveals the times.
namespace tandry::session {

inline constexpr double kSeparatorGapMs = 3600000;    // one hour
inline constexpr double kTimeRevealDistance = 72;     // the drag that shows the times fully (points)
inline constexpr double kTimeRevealFadeDistance = 48; // the shift at which a time is fully opaque

// The local time of day, numeric hour and two-digit minute in the user's locale; empty for no time.
QString formatClockTime(double time, const QTimeZone& zone = QTimeZone::systemTimeZone());

// "Today 14:05", "Yesterday 09:12", "Monday 08:00" within the past week, else "Mar 4 10:00" (with the year
// when it is not now's year).
QString formatSeparatorLabel(double time, qint64 now, const QTimeZone& zone = QTimeZone::systemTimeZone());

// Whether a separator stands above a message: always for the oldest one (no older time), after a gap of at
// least `gap`, or when the two fall on different local calendar days.
bool shouldShowSeparator(double time, std::optional<double> olderTime,
                         const QTimeZone& zone = QTimeZone::systemTimeZone(), double gap = kSeparatorGapMs);

// The cards' shift for a horizontal drag: to the left only, at most the reveal distance.
double timeRevealShift(double horizontalMovement);
// How visible the times are for a shift, by its size: 0 at rest, 1 from 48 points on.
double timeRevealOpacity(double shift);

// The empty state's "Created ..." age: just now, minutes, hours, else whole days.
QString sessionAgeText(double createdAt, qint64 now);

} // namespace tandry::session
