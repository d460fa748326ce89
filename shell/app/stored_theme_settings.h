#pragma once

#include "ui/themesettings.h"

#include <QString>

namespace tandry::shell {

// The theme choice as this device stored it (local settings of the default key-value instance), read once at
// start; the defaults where nothing is stored.
FixedThemeSettings storedThemeSettings(const QString& dataDir);

} // namespace tandry::shell
