#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tandry::shell {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString& title, const QString& body, const QJsonObject& data) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const int expireDefault = -1;
    // "default" is the action of a click on the notification itself.
    call << QStringLiteral("Tandry") << uint(0) << QStringLiteral("tandry") << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << expireDefault;
    // The id comes back asynchronously; a missing service answers with an error nobody needs to read.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, data](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        if (!reply.isError())
            m_shown.insert(reply.value(), data);
        call->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default") || !m_shown.contains(id))
        return;
    emit activated(m_shown.take(id));
}

void DesktopNotifier::onClosed(uint id, uint) {
    m_shown.remove(id);
}

} // namespace tandry::shell
