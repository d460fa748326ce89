#pragma once

#include "store/session.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// One entry of the synced setting `recentMachinePaths`: the folder last chosen on a machine.
struct RecentMachinePath {
    QString machineId;
    QString path;
    bool operator==(const RecentMachinePath&) const = default;
};

inline constexpr int maxRecentMachinePaths = 10;

// The setting's entries (items that are not {machineId, path} texts are skipped), and back.
QList<RecentMachinePath> parseRecentMachinePaths(const QJsonValue& setting);
QJsonArray recentMachinePathsJson(const QList<RecentMachinePath>& entries);

// After a start on `machineId` in `path` (the folder chosen, not a worktree made in it): that entry first,
// then the other machines' entries as they were, at most 10.
QList<RecentMachinePath> rememberMachinePath(const QList<RecentMachinePath>& entries,
                                             const QString& machineId, const QString& path);

// The folders of the sessions on a machine (metadata naming the machine and a path), each once, ordered by
// the newest update (else creation) time of the first session seen with it.
QStringList sessionFoldersOnMachine(const QString& machineId, const QHash<QString, Session>& sessions);

// The folder offered first for a machine: its recent entry, else its sessions' newest folder, else its home
// folder, else "/home/"; "/home/" too without a machine.
QString defaultPath(const std::optional<QString>& machineId, const QList<RecentMachinePath>& recent,
                    const QHash<QString, Session>& sessions, const QHash<QString, QJsonObject>& machines);

} // namespace tandry
