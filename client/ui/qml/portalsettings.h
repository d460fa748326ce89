#pragma once

#include <QVariant>

#include <optional>

class QObject;

namespace tandry::portal {

// The freedesktop settings portal, through which a sandbox-friendly program reads desktop preferences.

// The value with the one or two D-Bus variant wrappers (by portal version) taken off.
QVariant unwrap(QVariant value);
// One setting, or nothing without a session bus, a portal or that setting. Blocks at most 300 ms.
std::optional<QVariant> read(const QString& settingNamespace, const QString& key);
// Calls `slot` (QString namespace, QString key, QDBusVariant value) of `receiver` on every change.
void watch(QObject* receiver, const char* slot);

} // namespace tandry::portal
