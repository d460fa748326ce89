#include "app/root_status.h"

namespace tandry::shell {

void RootStatus::setConnectionStatus(const QString& status) {
    if (status != m_connectionStatus) {
        m_connectionStatus = status;
        emit changed();
    }
}

void RootStatus::setSessionCount(int count) {
    if (count != m_sessionCount) {
        m_sessionCount = count;
        emit changed();
    }
}

void RootStatus::setLastRoute(const QString& route) {
    if (route != m_lastRoute) {
        m_lastRoute = route;
        emit changed();
    }
}

} // namespace tandry::shell
