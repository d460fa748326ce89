/*
 * Keeps one reduced-motion flag from two desktop settings. The first replies and later changes
 * both go through applySetting, so the latest setting with something to say wins.
 */
#include "systemreducedmotion.h"

#include "portalsettings.h"
#include "ui/motionpreference.h"

namespace tandry {

SystemReducedMotion::SystemReducedMotion(QObject* parent)
    : QObject(parent) {
    // Both are asked whichever desktop runs; the replies may come in either order.
    const std::pair<QString, QString> sources[] = {
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")},
        {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor")},
    };
    // Full motion until the portal answers.
    for (const auto& [ns, key] : sources)
        portal::readAsync(ns, key, this, [this, ns = ns, key = key](const QVariant& value) {
            applySetting(ns, key, value);
        });
    portal::watch(this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void SystemReducedMotion::applySetting(const QString& settingNamespace, const QString& key,
                                       const QVariant& value) {
    const std::optional<bool> reduced = reducedMotionFromPortalSetting(settingNamespace, key, value);
    // An empty result means the setting says nothing about motion, so the flag stays as it was
    // instead of falling back to full motion.
    if (!reduced || *reduced == m_reduced)
        return;
    m_reduced = *reduced;
    Q_EMIT reducedChanged(m_reduced);
}

void SystemReducedMotion::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    // A change signal carries its value wrapped in a D-Bus variant, which has to come off before
    // the conversion.
    applySetting(ns, key, portal::unwrap(value.variant()));
}

} // namespace tandry
