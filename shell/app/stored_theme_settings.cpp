#include "app/stored_theme_settings.h"

#include "store/key_value_store.h"
#include "store/persistence.h"

namespace tandry::shell {

StoredThemeSettings::StoredThemeSettings(const QString& dataDir) {
    KeyValueStore store(dataDir, QStringLiteral("default"));
    const LocalSettings local = Persistence(store).loadLocalSettings();
    const FixedThemeSettings defaults;
    m_preference = local.text(QStringLiteral("themePreference")).value_or(defaults.themePreference());
    m_accent = local.text(QStringLiteral("accentColor")).value_or(defaults.accentColor());
    m_seed = local.text(QStringLiteral("customSeedColor")).value_or(defaults.customSeedColor());
}

} // namespace tandry::shell
