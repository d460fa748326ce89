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
    const std::optional<QVariant> portalValue = portal::read(kNamespace, kKey);
    const std::optional<bool> fromPortal =
        portalValue ? darkFromPortalColorScheme(portalValue->toUInt()) : std::nullopt;
    m_dark = fromPortal.value_or(paletteIsDark());
    portal::watch(this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void SystemColorScheme::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    if (ns != kNamespace || key != kKey)
        return;
    set(darkFromPortalColorScheme(portal::unwrap(value.variant()).toUInt()).value_or(paletteIsDark()));
}

bool SystemColorScheme::paletteIsDark() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void SystemColorScheme::set(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged(dark);
}

} // namespace tandry
