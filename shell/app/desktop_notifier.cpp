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
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString& title, const QString& body, const QString& sessionId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const int expireDefault = -1;
    // "default" is the action a click on the notification's body invokes.
    const QStringList actions = sessionId.isEmpty() ? QStringList()
                                                    : QStringList{QStringLiteral("default"), QStringLiteral("Open")};
    call << QStringLiteral("Tandry") << uint(0) << QStringLiteral("tandry") << title << body << actions
         << QVariantMap() << expireDefault;
    if (sessionId.isEmpty()) {
        // Fire and forget: a missing service answers with an error nobody needs to read.
        bus.send(call);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, sessionId] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError())
            m_sessions.insert(reply.value(), sessionId);
        watcher->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    const auto found = m_sessions.constFind(id);
    if (found == m_sessions.constEnd() || action != QLatin1String("default"))
        return;
    emit sessionActivated(*found);
}

void DesktopNotifier::onClosed(uint id, uint) {
    m_sessions.remove(id);
}

} // namespace tandry::shell
