/*
 * Keeps one dark-or-light flag, fed by the palette at first, then by the portal's reply and its
 * change signals. Each portal value goes through the same conversion and ends in set, which
 * signals only real changes.
 */
#include "systemcolorscheme.h"

#include "portalsettings.h"
#include "ui/themeregistry.h"

#include <QGuiApplication>
#include <QPalette>

namespace tandry {

namespace {
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent) {
    // The palette's answer until the portal's arrives.
    m_dark = paletteIsDark();
    portal::readAsync(kNamespace, kKey, this, [this](const QVariant& value) {
        set(darkFromPortalColorScheme(value.toUInt()).value_or(paletteIsDark()));
    });
    portal::watch(this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void SystemColorScheme::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    if (ns != kNamespace || key != kKey)
        return;
    set(darkFromPortalColorScheme(portal::unwrap(value.variant()).toUInt()).value_or(paletteIsDark()));
}

bool SystemColorScheme::paletteIsDark() {
    // The palette belongs to a GUI application; under a plain core application, or none, the
    // answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so 127 is dark and 128 light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void SystemColorScheme::set(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged(dark);
}

} // namespace tandry
