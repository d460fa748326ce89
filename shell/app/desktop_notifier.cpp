#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tandry::shell {

void DesktopNotifier::notify(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const int expireDefault = -1;
    call << QStringLiteral("Tandry") << uint(0) << QStringLiteral("tandry") << title << body << QStringList()
         << QVariantMap() << expireDefault;
    // Fire and forget: a missing service answers with an error nobody needs to read.
    bus.send(call);
}

} // namespace tandry::shell
