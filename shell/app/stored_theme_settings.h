#pragma once

#include "ui/themesettings.h"

#include <QString>

namespace tandry::shell {

// The theme choice as this device stored it (local settings of the default key-value instance), read once at
// start.
class StoredThemeSettings : public ThemeSettingsSource {
public:
    explicit StoredThemeSettings(const QString& dataDir);

    QString themePreference() const override { return m_preference; }
    QString accentColor() const override { return m_accent; }
    QString customSeedColor() const override { return m_seed; }

private:
    QString m_preference;
    QString m_accent;
    QString m_seed;
};

} // namespace tandry::shell
