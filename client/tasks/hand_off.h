#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// Data handed to a screen opened by route (a task's prompt for the new-session screen): kept in memory under
// a fresh id that goes into the route, and taken once by the screen.
QString storeTempData(const QJsonObject& data);
// The data kept under `id`, removed as it is read; nothing for an unknown id, a second read or an entry the
// sweep has removed.
std::optional<QJsonObject> getTempData(const QString& id);

// Entries older than this go at the next sweep, which runs every kTempDataSweepMs while any are kept.
constexpr qint64 kTempDataMaxAgeMs = 600000;
constexpr int kTempDataSweepMs = 300000;
void sweepTempData();
// Forgets every entry (a sign-out).
void clearTempData();
// The clock entries are stamped and swept by (tests); null: the system clock.
void setTempDataClock(std::function<qint64()> now);

} // namespace tandry
