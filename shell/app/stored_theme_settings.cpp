/*
 * Loads the local settings once and builds a fixed theme from three of their texts.
 */
#include "app/stored_theme_settings.h"

#include "store/persistence.h"

namespace tandry::shell {

FixedThemeSettings storedThemeSettings(const Persistence& persistence) {
    const LocalSettings local = persistence.loadLocalSettings();
    const FixedThemeSettings defaults;
    // Each key falls back on its own: with only accentColor stored, the other two come from the
    // default-constructed object.
    return FixedThemeSettings(
        local.text(QStringLiteral("themePreference")).value_or(defaults.themePreference()),
        local.text(QStringLiteral("accentColor")).value_or(defaults.accentColor()),
        local.text(QStringLiteral("customSeedColor")).value_or(defaults.customSeedColor()));
}

} // namespace tandry::shell
