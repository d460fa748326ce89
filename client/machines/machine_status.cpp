/*
 * Turns the stored JSON of a machine and the session table into the texts and lists a machine
 * screen shows. Each function works from its arguments alone, so callers have to ask again after
 * the store or the channel changes. Missing JSON fields read as empty or false and lead to the
 * fallback answers.
 */
#include "machines/machine_status.h"

#include "text/translations.h"

#include <QSet>

namespace tandry {

namespace {

QJsonObject metadataOf(const QJsonObject& machine) {
    return machine.value(QStringLiteral("metadata")).toObject();
}

} // namespace

QString daemonStatus(const std::optional<QJsonObject>& machine) {
    if (!machine)
        return QStringLiteral("unknown");
    if (metadataOf(*machine).value(QStringLiteral("daemonLastKnownStatus")).toString() == u"shutting-down")
        return QStringLiteral("stopped");
    return machine->value(QStringLiteral("active")).toBool() ? QStringLiteral("likely alive")
                                                             : QStringLiteral("stopped");
}

MachinePresence machinePresence(const std::optional<QJsonObject>& machine, bool channelConnected) {
    // Activity is tested before the channel, so an inactive machine stays "offline" even while the
    // channel is down.
    if (!machine || !machine->value(QStringLiteral("active")).toBool())
        return {false, QStringLiteral("status.offline")};
    if (!channelConnected)
        return {false, QStringLiteral("status.disconnected")};
    return {true, QStringLiteral("status.online")};
}

QString machineTitle(const QJsonObject& machine) {
    const QJsonObject metadata = metadataOf(machine);
    // An empty or missing displayName falls through to host.
    for (const auto* key : {"displayName", "host"}) {
        const QString name = metadata.value(QLatin1String(key)).toString();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("unknown machine");
}

QStringList knownFolders(const QString& machineId, const QHash<QString, Session>& sessions) {
    QSet<QString> folders;
    for (const Session& session : sessions) {
        const QString path = session.metadataText(QStringLiteral("path"));
        if (session.metadataText(QStringLiteral("machineId")) == machineId && !path.isEmpty())
            folders.insert(path);
    }
    // The set drops duplicates but has no stable order, hence the sort. Paths are compared as
    // written, so "/a" and "/a/" remain two entries.
    QStringList sorted(folders.begin(), folders.end());
    sorted.sort();
    return sorted;
}

KnownFolderList knownFolderList(const QStringList& folders, bool expanded) {
    KnownFolderList list;
    // With 5 folders all are shown without a toggle; with 6, the first 5 and a toggle that counts
    // 6.
    const bool long_ = folders.size() > KnownFolderList::collapsedCount;
    list.shown = expanded || !long_ ? folders : folders.first(KnownFolderList::collapsedCount);
    if (long_) {
        list.toggleText = expanded ? t(QStringLiteral("machineLauncher.showLess"))
                                   : t(QStringLiteral("machineLauncher.showAll"),
                                       {{QStringLiteral("count"), int(folders.size())}});
    }
    return list;
}

} // namespace tandry
