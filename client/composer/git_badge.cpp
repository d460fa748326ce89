/*
 * Supplies the count of unstaged lines shown beside the file-browser button. GitBadgeModel stores
 * no badge: it relays the store's change signal, and each getter builds the badge anew.
 */
#include "composer/git_badge.h"

#include "store/storage.h"

#include <QJsonObject>

namespace tandry::composer {

// A project status that is an object wins outright: if it lacks a positive lastUpdatedAt, the
// badge is hidden without trying the session's.
GitBadge gitBadgeFrom(const QJsonValue& projectStatus, const QJsonValue& sessionStatus) {
    const QJsonObject status = projectStatus.isObject() ? projectStatus.toObject() : sessionStatus.toObject();
    GitBadge badge;
    badge.shown = status.value(QStringLiteral("lastUpdatedAt")).toDouble() > 0;
    if (badge.shown) {
        badge.added = qMax(0, status.value(QStringLiteral("unstagedLinesAdded")).toInt());
        badge.removed = qMax(0, status.value(QStringLiteral("unstagedLinesRemoved")).toInt());
    }
    return badge;
}

void GitBadgeModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    // Without this, the previous engine's store would go on triggering updates.
    disconnect(m_connection);
    if (m_sync)
        m_connection = connect(&m_sync->storage(), &Storage::gitStatusChanged, this, &GitBadgeModel::changed);
    emit changed();
}

GitBadge GitBadgeModel::badge() const {
    if (!m_sync || m_sessionId.isEmpty())
        return {};
    const Storage& storage = m_sync->storage();
    return gitBadgeFrom(storage.getSessionProjectGitStatus(m_sessionId),
                        storage.state().sessionGitStatus.value(m_sessionId));
}

} // namespace tandry::composer
