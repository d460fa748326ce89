/*
 * Works out which folder to offer for a machine. The synced setting is parsed into entries, a
 * start puts its folder at their front, and the entries turn back into JSON; defaultPath asks the
 * entries, the sessions and the machine's metadata in turn. The functions work only on what they
 * are handed and return new values, so storing a result is up to the caller.
 */
#include "machines/machine_folders.h"

#include <algorithm>

namespace tandry {

QList<RecentMachinePath> parseRecentMachinePaths(const QJsonValue& setting) {
    QList<RecentMachinePath> entries;
    // A setting that is missing or not an array gives an empty array here, hence no entries.
    for (const QJsonValue& item : setting.toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonValue machineId = entry.value(QStringLiteral("machineId"));
        const QJsonValue path = entry.value(QStringLiteral("path"));
        if (machineId.isString() && path.isString())
            entries.append({machineId.toString(), path.toString()});
    }
    return entries;
}

QJsonArray recentMachinePathsJson(const QList<RecentMachinePath>& entries) {
    QJsonArray array;
    for (const RecentMachinePath& entry : entries)
        array.append(QJsonObject{{QStringLiteral("machineId"), entry.machineId},
                                 {QStringLiteral("path"), entry.path}});
    return array;
}

// Dropping the machine's earlier entries keeps one per machine, which is why defaultPath can stop
// at the first match.
QList<RecentMachinePath> rememberMachinePath(const QList<RecentMachinePath>& entries,
                                             const QString& machineId, const QString& path) {
    QList<RecentMachinePath> updated{{machineId, path}};
    for (const RecentMachinePath& entry : entries) {
        if (entry.machineId != machineId)
            updated.append(entry);
    }
    // With 10 entries of other machines the new one makes 11, and the last falls off. The size
    // check matters: resize alone would pad a shorter list with empty entries.
    if (updated.size() > maxRecentMachinePaths)
        updated.resize(maxRecentMachinePaths);
    return updated;
}

QStringList sessionFoldersOnMachine(const QString& machineId, const QHash<QString, Session>& sessions) {
    struct Folder {
        QString path;
        double time;
    };
    // The store has no order of its own: sessions are seen in id order, so "the first seen" is stable.
    QList<const Session*> onMachine;
    for (const Session& session : sessions) {
        if (session.metadataText(QStringLiteral("machineId")) == machineId &&
            !session.metadataText(QStringLiteral("path")).isEmpty())
            onMachine.append(&session);
    }
    std::sort(onMachine.begin(), onMachine.end(),
              [](const Session* a, const Session* b) { return a->id() < b->id(); });
    QList<Folder> folders;
    for (const Session* session : onMachine) {
        const QString path = session->metadataText(QStringLiteral("path"));
        // Only the first session seen with a path sets its time. Say a and b are in /x, updated at
        // 5 and 9, and c is in /y, updated at 7: /x keeps 5, so /y comes first.
        if (std::none_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == path; })) {
            const double updated = session->updatedAt();
            // An update time of 0 counts as not set.
            folders.append({path, updated ? updated : session->createdAt()});
        }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Folder& a, const Folder& b) { return a.time > b.time; });
    QStringList paths;
    for (const Folder& folder : folders)
        paths << folder.path;
    return paths;
}

QString defaultPath(const std::optional<QString>& machineId, const QList<RecentMachinePath>& recent,
                    const QHash<QString, Session>& sessions, const QHash<QString, QJsonObject>& machines) {
    const QString fallback = QStringLiteral("/home/");
    if (!machineId)
        return fallback;
    for (const RecentMachinePath& entry : recent) {
        if (entry.machineId == *machineId)
            return entry.path;
    }
    const QStringList folders = sessionFoldersOnMachine(*machineId, sessions);
    if (!folders.isEmpty())
        return folders.first();
    // An unknown machine or missing metadata ends as an empty string through each step of this
    // chain, and so reaches the fallback.
    const QString home = machines.value(*machineId)
                             .value(QStringLiteral("metadata"))
                             .toObject()
                             .value(QStringLiteral("homeDir"))
                             .toString();
    return home.isEmpty() ? fallback : home;
}

} // namespace tandry
