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

QString notificationBodyMarkup(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r')
            continue;
        plain.append(c);
    }
    return plain.toHtmlEscaped();
}

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
    // A service without "body-markup" shows bodies as they come: escaping would show its entities.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QStringList> reply = *call;
        if (!reply.isError())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        call->deleteLater();
    });
}

void DesktopNotifier::notify(const QString& title, const QString& body, const QJsonObject& data) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const int expireDefault = -1;
    // The summary is plain text to every service; the body is markup unless the service said it reads none.
    const QString shownBody = m_bodyMarkup.value_or(true) ? notificationBodyMarkup(body) : body;
    // "default" is the action of a click on the notification itself.
    call << QStringLiteral("Tandry") << uint(0) << QStringLiteral("tandry") << title << shownBody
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
