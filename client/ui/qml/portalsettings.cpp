/*
 * Reads desktop settings over the session bus, once on request and then by the portal's change
 * signal. readAsync() returns at once and later passes on an unwrapped value, while a slot given
 * to watch() receives its value still in a QDBusVariant.
 */
#include "portalsettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tandry::portal {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

QVariant unwrap(QVariant value) {
    // A doubly wrapped value takes two passes; a plain one is returned as it came.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

void readAsync(const QString& settingNamespace, const QString& key, QObject* context,
               std::function<void(const QVariant&)> onValue) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << settingNamespace << key;
    // The window shows meanwhile; a slow portal only delays the change, it never holds up the start.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), context);
    // The watcher is a child of context as well, so the pointer captured here cannot outlive it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, onValue = std::move(onValue)] {
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this.
                         watcher->deleteLater();
                         // An error reply, a timeout after 10 seconds included, has another type
                         // and ends without a call to onValue.
                         const QDBusMessage reply = watcher->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                             onValue(unwrap(reply.arguments().constFirst()));
                     });
}

void watch(QObject* receiver, const char* slot) {
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"),
                                          receiver, slot);
}

} // namespace tandry::portal
