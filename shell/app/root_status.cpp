/*
 * Keeps the status values and derives the shown texts and colour key from them on each read. The
 * setters share one signal, sent only when a value differs, so repeated reports cause no
 * re-evaluation.
 */
#include "app/root_status.h"

#include "text/translations.h"

namespace tandry::shell {

namespace {
// These words also serve as the suffix of a "status." translation key and as the colour key, so
// one added here needs both.
bool isSocketStatus(const QString& status) {
    return status == QLatin1String("connected") || status == QLatin1String("connecting") ||
           status == QLatin1String("disconnected") || status == QLatin1String("error");
}
} // namespace

QString RootStatus::connectionText() const {
    if (isSocketStatus(m_connectionStatus))
        return t(QStringLiteral("status.") + m_connectionStatus);
    // Not a socket status: it has its own text here, while statusColorKey() gives it "default".
    if (m_connectionStatus == QLatin1String("signed out"))
        return t(QStringLiteral("root.signedOut"));
    return t(QStringLiteral("status.unknown"));
}

QString RootStatus::sessionCountText() const {
    return t(QStringLiteral("root.sessionCount"), {{QStringLiteral("count"), m_sessionCount}});
}

QString RootStatus::statusColorKey() const {
    return isSocketStatus(m_connectionStatus) ? m_connectionStatus : QStringLiteral("default");
}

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
