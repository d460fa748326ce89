#pragma once

#include <QVariant>

#include <functional>

class QObject;

namespace tandry::portal {

// The freedesktop settings portal, through which a sandbox-friendly program reads desktop preferences.

// The value with the one or two D-Bus variant wrappers (by portal version) taken off.
QVariant unwrap(QVariant value);
// Asks for one setting without waiting for it: `onValue` runs on `context`'s thread once the portal answers
// with a value, and never without a session bus, a portal or that setting, or after `context` is gone.
void readAsync(const QString& settingNamespace, const QString& key, QObject* context,
               std::function<void(const QVariant&)> onValue);
// Calls `slot` (QString namespace, QString key, QDBusVariant value) of `receiver` on every change.
void watch(QObject* receiver, const char* slot);

} // namespace tandry::portal
