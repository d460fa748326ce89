#pragma once

#include <QString>

namespace tandry {

// The three device-local settings the themes are built from. The local settings store implements this; until
// then, and in tests, FixedThemeSettings stands in.
class ThemeSettingsSource {
public:
    virtual ~ThemeSettingsSource() = default;
    virtual QString themePreference() const = 0; // a theme id or "adaptive"
    virtual QString accentColor() const = 0;     // "default" or an accent name
    virtual QString customSeedColor() const = 0; // a hex colour text
};

class FixedThemeSettings : public ThemeSettingsSource {
public:
    FixedThemeSettings(QString preference = QStringLiteral("adaptive"),
                       QString accent = QStringLiteral("default"), QString seed = QStringLiteral("#8839ef"))
        : m_preference(std::move(preference))
        , m_accent(std::move(accent))
        , m_seed(std::move(seed)) {}
    QString themePreference() const override { return m_preference; }
    QString accentColor() const override { return m_accent; }
    QString customSeedColor() const override { return m_seed; }

private:
    QString m_preference;
    QString m_accent;
    QString m_seed;
};

} // namespace tandry
