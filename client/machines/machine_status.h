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

// Whether the machine shows as online, and the translation key of its state ("status.online", ...). While the
// realtime channel is down nothing says whether the machine is still there: an active one shows
// "disconnected", and nothing can be started on it (starting goes through the channel).
struct MachinePresence {
    bool online = false;
    QString statusKey;
};
MachinePresence machinePresence(const std::optional<QJsonObject>& machine, bool channelConnected);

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
