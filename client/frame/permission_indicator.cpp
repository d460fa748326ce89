#include "frame/permission_indicator.h"

namespace tandry::frame {

namespace {
bool waiting(const Session& session) {
    return session.active() && session.hasPendingRequests();
}
} // namespace

bool anyOnlineSessionWaiting(const StoreState& state) {
    for (const Session& session : state.sessions) {
        if (waiting(session))
            return true;
    }
    return false;
}

PermissionIndicator::PermissionIndicator(Storage* storage, QObject* parent)
    : QObject(parent)
    , m_storage(storage) {
    if (!storage)
        return;
    connect(storage, &Storage::sessionsChanged, this, &PermissionIndicator::update);
    connect(storage, &Storage::sessionUpdated, this, &PermissionIndicator::updateFor);
    update();
}

void PermissionIndicator::updateFor(const QString& sessionId) {
    // A store of thousands of sessions tells each one's change on its own: while nothing waits, only the
    // changed session can change the answer, so it alone is looked at.
    if (m_active || !m_storage) {
        update();
        return;
    }
    const Session* session = m_storage->session(sessionId);
    if (!session || !waiting(*session))
        return;
    m_active = true;
    emit activeChanged(true);
}

void PermissionIndicator::update() {
    const bool active = m_storage && anyOnlineSessionWaiting(m_storage->state());
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

} // namespace tandry::frame
