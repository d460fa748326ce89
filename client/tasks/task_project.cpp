/*
 * Works out how a machine is named and which folders to offer on it. Candidates come first from
 * the synced recent setting and then from the machine's sessions, merged so that each path appears
 * once, and are finally sorted by time. Both functions are pure: the caller passes in the
 * settings, sessions and clock.
 */
#include "tasks/task_project.h"

#include <algorithm>

namespace tandry::tasks {

QString machineTitle(const QJsonObject& machine) {
    const QJsonObject metadata = machine.value(QStringLiteral("metadata")).toObject();
    for (const auto* key : {"displayName", "host"}) {
        const QString text = metadata.value(QLatin1String(key)).toString();
        // An empty display name is treated like a missing one, so the host gets its turn.
        if (!text.isEmpty())
            return text;
    }
    return machine.value(QStringLiteral("id")).toString();
}

QList<PathCandidate> recentPathCandidates(const QString& machineId, const QJsonValue& recentSetting,
                                          const QHash<QString, Session>& sessions, double now) {
    QList<PathCandidate> candidates;
    const auto find = [&](const QString& path) {
        return std::find_if(candidates.begin(), candidates.end(),
                            [&](const PathCandidate& c) { return c.path == path; });
    };
    for (const QJsonValue& item : recentSetting.toArray()) {
        const QJsonObject entry = item.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        // The first entry of a repeated path wins. All entries get the same time, so the stable
        // sort below keeps them in the setting's order.
        if (entry.value(QStringLiteral("machineId")).toString() == machineId && !path.isEmpty() &&
            find(path) == candidates.end())
            candidates.append({path, {}, {}, now});
    }
    // The store keeps sessions unordered: visiting them by id makes ties come out the same every time.
    std::vector<const Session*> onMachine;
    for (const Session& session : sessions) {
        if (session.metadataText(QStringLiteral("machineId")) == machineId &&
            !session.metadataText(QStringLiteral("path")).isEmpty())
            onMachine.push_back(&session);
    }
    std::sort(onMachine.begin(), onMachine.end(),
              [](const Session* a, const Session* b) { return a->id() < b->id(); });
    for (const Session* session : onMachine) {
        const double updated = session->updatedAt();
        // A session whose update time is 0 is dated by its creation instead.
        PathCandidate next{
            session->metadataText(QStringLiteral("path")), session->metadataText(QStringLiteral("gitBranch")),
            session->metadataText(QStringLiteral("gitRemote")), updated ? updated : session->createdAt()};
        const auto known = find(next.path);
        if (known == candidates.end()) {
            candidates.append(next);
            continue;
        }
        // An older session is skipped only if it knows no branch. With a recent entry at 1000, a
        // session at 900 on "main" still replaces it, and the folder is then sorted by 900.
        if (next.time <= known->time && next.branch.isEmpty())
            continue;
        // A newer session without a branch takes over the time but not the gap: "main" at 500
        // followed by no branch at 700 gives "main" at 700. Branch and remote are copied together
        // so they stay a pair.
        if (next.branch.isEmpty()) {
            next.branch = known->branch;
            next.remote = known->remote;
        }
        *known = next;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PathCandidate& a, const PathCandidate& b) { return a.time > b.time; });
    return candidates;
}

} // namespace tandry::tasks
