/*
 * Groups sessions into projects by machine and path, creating a project with its first session and
 * erasing it with its last. Three maps have to agree: projects by id, project id by key text, and
 * project id by session. addSession fills them and detach takes entries out, so changes to
 * membership should go through those two. Queries return copies, and updatedAt, which moves with
 * each change to a project, decides the order of the list.
 */
#include "store/project_manager.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace tandry {

ProjectManager::ProjectManager(std::function<qint64()> now)
    : now_(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); }) {
}

// Treats `sessions` as the full list. Departed sessions go first, so if the last one of a folder
// leaves while a new one arrives there, the old project is erased and the newcomer gets a new id
// with no git status.
void ProjectManager::updateSessions(const std::vector<Session>& sessions,
                                    const QHash<QString, QJsonObject>& machineMetadataById) {
    QSet<QString> present;
    for (const Session& session : sessions)
        present.insert(session.id());
    // A copy of the keys, since removeSession changes the map during the loop.
    const QStringList known = projectBySession_.keys();
    for (const QString& id : known) {
        if (!present.contains(id))
            removeSession(id);
    }
    for (const Session& session : sessions) {
        const auto machine = machineMetadataById.constFind(session.metadataText("machineId"));
        addSession(session, machine == machineMetadataById.constEnd()
                                ? std::nullopt
                                : std::optional<QJsonObject>(machine.value()));
    }
}

// A session without a machine id or path is ignored, and one that was already placed keeps its
// former project.
void ProjectManager::addSession(const Session& session, const std::optional<QJsonObject>& machineMetadata) {
    const QString machineId = session.metadataText("machineId");
    const QString path = session.metadataText("path");
    if (machineId.isEmpty() || path.isEmpty())
        return;
    const ProjectKey key = createProjectKey(machineId, path);
    const qint64 now = now_();
    QString projectId = projectByKey_.value(key.text());
    if (projectId.isEmpty()) {
        projectId = QStringLiteral("project_%1").arg(++counter_);
        projects_.insert(projectId,
                         Project{projectId, key, {}, machineMetadata, now, now, QJsonValue::Null, 0});
        // Passing no metadata leaves what is stored; only metadata that differs replaces it and
        // moves updatedAt.
        projectByKey_.insert(key.text(), projectId);
    } else if (machineMetadata && projects_[projectId].machineMetadata != machineMetadata) {
        projects_[projectId].machineMetadata = machineMetadata;
        projects_[projectId].updatedAt = now;
    }
    // The move must detach before the new mapping is written below, because detach takes out
    // whatever mapping the session has.
    const QString previous = projectBySession_.value(session.id());
    if (!previous.isEmpty() && previous != projectId)
        detach(session.id());
    // Looked up after detach, which may erase a project and so invalidate references into the
    // hash.
    Project& project = projects_[projectId];
    if (!project.sessionIds.contains(session.id())) {
        project.sessionIds << session.id();
        project.updatedAt = now_();
    }
    projectBySession_.insert(session.id(), projectId);
}

// An unknown session yields an empty project id, which is not found, so nothing happens.
void ProjectManager::detach(const QString& sessionId) {
    const QString projectId = projectBySession_.take(sessionId);
    const auto it = projects_.find(projectId);
    if (it == projects_.end())
        return;
    it->sessionIds.removeAll(sessionId);
    it->updatedAt = now_();
    if (it->sessionIds.isEmpty()) {
        projectByKey_.remove(it->key.text());
        projects_.erase(it);
    }
}

void ProjectManager::removeSession(const QString& sessionId) {
    detach(sessionId);
}

std::vector<Project> ProjectManager::getProjects() const {
    std::vector<Project> list(projects_.begin(), projects_.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const Project& a, const Project& b) { return a.updatedAt > b.updatedAt; });
    return list;
}

std::optional<Project> ProjectManager::getProject(const QString& id) const {
    const auto it = projects_.constFind(id);
    return it == projects_.constEnd() ? std::nullopt : std::optional<Project>(it.value());
}

std::optional<Project> ProjectManager::getProjectForSession(const QString& sessionId) const {
    return getProject(projectBySession_.value(sessionId));
}

QStringList ProjectManager::getProjectSessions(const QString& id) const {
    const auto project = getProject(id);
    return project ? project->sessionIds : QStringList{};
}

QJsonValue ProjectManager::getProjectGitStatus(const QString& id) const {
    const auto project = getProject(id);
    return project ? project->gitStatus : QJsonValue(QJsonValue::Null);
}

QJsonValue ProjectManager::getSessionProjectGitStatus(const QString& sessionId) const {
    return getProjectGitStatus(projectBySession_.value(sessionId));
}

void ProjectManager::updateProjectGitStatus(const ProjectKey& key, const QJsonValue& status) {
    const auto it = projects_.find(projectByKey_.value(key.text()));
    if (it == projects_.end())
        return;
    it->gitStatus = status;
    it->lastGitStatusUpdate = it->updatedAt = now_();
}

// Goes back through the key because getProjectForSession returns a copy; changing that copy would
// not reach the stored project.
void ProjectManager::updateSessionProjectGitStatus(const QString& sessionId, const QJsonValue& status) {
    const auto project = getProjectForSession(sessionId);
    if (project)
        updateProjectGitStatus(project->key, status);
}

} // namespace tandry
