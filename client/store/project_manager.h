/*
 * Lets sessions in the same folder of the same machine share one project record and git status.
 * Callers feed in sessions, then ask by project id or by session id; the answers are copies that
 * later updates do not touch.
 */
#pragma once

#include "store/session.h"

#include <QHash>
#include <QJsonValue>

#include <functional>
#include <optional>
#include <vector>

namespace tandry {

struct ProjectKey {
    QString machineId;
    QString path;
    // The form used as hash key: machine "m1" and path "/src" give "m1:/src".
    QString text() const { return machineId + ':' + path; }
    bool operator==(const ProjectKey&) const = default;
};

inline ProjectKey createProjectKey(const QString& machineId, const QString& path) {
    return {machineId, path};
}

// Sessions that run in the same folder of the same machine, sharing one git status.
struct Project {
    QString id;
    ProjectKey key;
    QStringList sessionIds;
    std::optional<QJsonObject> machineMetadata;
    qint64 createdAt = 0;
    // Moves when sessions join or leave, when machine metadata changes and when a git status is
    // set.
    qint64 updatedAt = 0;
    QJsonValue gitStatus; // null when none yet
    qint64 lastGitStatusUpdate = 0;
};

class ProjectManager {
public:
    explicit ProjectManager(std::function<qint64()> now = {});

    // Sessions missing from this list are removed.
    void updateSessions(const std::vector<Session>& sessions,
                        const QHash<QString, QJsonObject>& machineMetadataById);
    // Adds the session, or moves it if its machine or path changed.
    void addSession(const Session& session, const std::optional<QJsonObject>& machineMetadata = std::nullopt);
    void removeSession(const QString& sessionId);

    std::vector<Project> getProjects() const; // newest updatedAt first
    std::optional<Project> getProject(const QString& id) const;
    std::optional<Project> getProjectForSession(const QString& sessionId) const;
    QStringList getProjectSessions(const QString& id) const;
    QJsonValue getProjectGitStatus(const QString& id) const;
    QJsonValue getSessionProjectGitStatus(const QString& sessionId) const;

    void updateProjectGitStatus(const ProjectKey& key, const QJsonValue& status);
    void updateSessionProjectGitStatus(const QString& sessionId, const QJsonValue& status);

private:
    void detach(const QString& sessionId);

    std::function<qint64()> now_;
    // Only grows, so the id of an erased project is not given out again.
    int counter_ = 0;
    QHash<QString, Project> projects_;
    QHash<QString, QString> projectByKey_;
    QHash<QString, QString> projectBySession_;
};

} // namespace tandry
