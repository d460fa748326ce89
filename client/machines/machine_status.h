#pragma once

#include "store/session.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// The daemon as the machine screen states it: "unknown" without a machine, "stopped" once the daemon
// reported that it is shutting down (even while the machine still shows online) or while the machine is
// offline, else "likely alive".
QString daemonStatus(const std::optional<QJsonObject>& machine);

// The machine's name on its screen: display name, else host, else "unknown machine".
QString machineTitle(const QJsonObject& machine);

// The distinct folders of the machine's sessions, ordered as text.
QStringList knownFolders(const QString& machineId, const QHash<QString, Session>& sessions);

// The known folders the launcher lists: the first five unless the list is expanded.
struct KnownFolderList {
    static constexpr int collapsedCount = 5;

    QStringList shown;
    QString toggleText; // "Show all (N paths)" / "Show less"; empty when there are five or fewer
};
KnownFolderList knownFolderList(const QStringList& folders, bool expanded);

} // namespace tandry
