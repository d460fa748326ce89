#pragma once

#include "store/session.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <vector>

namespace tandry::tasks {

// A folder offered for a new task's project, with the git branch and remote known for it.
struct PathCandidate {
    QString path;
    QString branch; // empty: unknown
    QString remote; // empty: unknown
    double time = 0;

    bool isGit() const { return !branch.isEmpty() && !remote.isEmpty(); }
    bool operator==(const PathCandidate&) const = default;
};

// How a machine is named in the picker: its display name, else its host, else its id.
QString machineTitle(const QJsonObject& machine);

// The folders offered on `machineId`, newest first: the synced recent entries of that machine (stamped
// `now`), then the folders of its sessions; a session replaces the candidate of its folder when it is newer
// or knows a git branch, keeping a branch and remote known before when it knows none.
QList<PathCandidate> recentPathCandidates(const QString& machineId, const QJsonValue& recentSetting,
                                          const QHash<QString, Session>& sessions, double now);

} // namespace tandry::tasks
