#pragma once

#include <QJsonObject>
#include <QString>

namespace tandry {

class RoomsStorage;

namespace rooms {

// "in 5m", "3h ago", "in <1m", "just now", "—" (no time, or never): distances rounded to the unit shown.
QString relativeTime(qint64 at, qint64 now);
// An audit entry's age: "just now" under a minute, else whole minutes, hours or days + " ago".
QString auditAge(qint64 ts, qint64 now);
// The status line of an automation row.
QString watcherStatus(const QJsonObject& watcher, qint64 now);
// Where a watcher posts: "#" + channel, agent + " (direct)", else "a thread".
QString watcherTargetLabel(const RoomsStorage& storage, const QString& threadId);

} // namespace rooms
} // namespace tandry
