#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace tandry {

// Whether a desktop setting, as the freedesktop settings portal reports it, asks for reduced motion: GNOME's
// "org.gnome.desktop.interface" "enable-animations" off, or KDE's "org.kde.kdeglobals.KDE"
// "AnimationDurationFactor" at 0. Nothing for any other setting or a value of the wrong kind.
std::optional<bool> reducedMotionFromPortalSetting(const QString& settingNamespace, const QString& key,
                                                   const QVariant& value);

} // namespace tandry
