#include "frame/permission_indicator.h"

namespace tandry::frame {

bool anyOnlineSessionWaiting(const StoreState& state) {
    for (const Session& session : state.sessions) {
        if (session.active() && session.hasPendingRequests())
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
    connect(storage, &Storage::sessionUpdated, this, &PermissionIndicator::update);
    update();
}

void PermissionIndicator::update() {
    const bool active = m_storage && anyOnlineSessionWaiting(m_storage->state());
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

} // namespace tandry::frame
