#include "app/stored_theme_settings.h"

#include "store/key_value_store.h"
#include "store/persistence.h"

namespace tandry::shell {

FixedThemeSettings storedThemeSettings(const QString& dataDir) {
    KeyValueStore store(dataDir, QStringLiteral("default"));
    const LocalSettings local = Persistence(store).loadLocalSettings();
    const FixedThemeSettings defaults;
    return FixedThemeSettings(
        local.text(QStringLiteral("themePreference")).value_or(defaults.themePreference()),
        local.text(QStringLiteral("accentColor")).value_or(defaults.accentColor()),
        local.text(QStringLiteral("customSeedColor")).value_or(defaults.customSeedColor()));
}

} // namespace tandry::shell
