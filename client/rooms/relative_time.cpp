/*
 * Turns millisecond times and automation records into the short texts that Rooms lists show.
 * relativeTime rounds to the nearest unit and looks both ways, while auditAge cuts down to whole
 * units and looks only back. watcherStatus builds its line from relativeTime, and
 * watcherTargetLabel searches the store for the thread's owner.
 */
#include "rooms/relative_time.h"

#include "rooms/rooms_defaults.h"
#include "rooms/rooms_storage.h"

#include <cmath>

namespace tandry::rooms {

QString relativeTime(qint64 at, qint64 now) {
    if (at <= 0 || at >= kNever)
        return QStringLiteral("—");
    const qint64 distance = at - now;
    // A distance of zero counts as ahead and gives "in <1m".
    const bool ahead = distance >= 0;
    const double span = std::abs(double(distance));
    const auto shown = [ahead](qint64 count, const char* unit) {
        const QString amount = QString::number(count) + QLatin1String(unit);
        return ahead ? "in " + amount : amount + " ago";
    };
    // Each unit is rounded from the full span, not from the unit before: 90 seconds ahead gives
    // "in 2m", and 59.5 minutes rounds to 60 and so moves on to "in 1h".
    const qint64 minutes = std::llround(span / 60000.0);
    if (minutes < 1)
        return ahead ? QStringLiteral("in <1m") : QStringLiteral("just now");
    if (minutes < 60)
        return shown(minutes, "m");
    const qint64 hours = std::llround(span / 3600000.0);
    if (hours < 24)
        return shown(hours, "h");
    return shown(std::llround(span / 86400000.0), "d");
}

QString auditAge(qint64 ts, qint64 now) {
    // A time in the future counts as age 0. Division cuts off, so 119 seconds is "1m ago" here but
    // "2m ago" in relativeTime.
    const qint64 seconds = std::max<qint64>(0, now - ts) / 1000;
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + "m ago";
    if (seconds < 86400)
        return QString::number(seconds / 3600) + "h ago";
    return QString::number(seconds / 86400) + "d ago";
}

// An error hides both the next run and the paused state; the last run is added in each case if it
// is a number.
QString watcherStatus(const QJsonObject& watcher, qint64 now) {
    QString status;
    const QString error = watcher.value("lastError").toString();
    if (!error.isEmpty())
        status = "⚠️ " + error;
    else if (watcher.value("enabled").toBool())
        status = "next " + relativeTime(qint64(watcher.value("nextRunAt").toDouble()), now);
    else
        status = QStringLiteral("paused");
    if (watcher.value("lastRunAt").isDouble())
        status += "  ·  last " + relativeTime(qint64(watcher.value("lastRunAt").toDouble()), now);
    return status;
}

QString watcherTargetLabel(const RoomsStorage& storage, const QString& threadId) {
    for (const QJsonObject& channel : storage.channels())
        if (channel.value("threadId").toString() == threadId)
            return "#" + channel.value("name").toString();
    for (const QJsonObject& agent : storage.agents())
        if (agent.value("threadId").toString() == threadId)
            return agent.value("name").toString() + " (direct)";
    return QStringLiteral("a thread");
}

} // namespace tandry::rooms
