#pragma once

#include "ui/themesettings.h"

#include <QString>

namespace tandry {
class Persistence;
}

namespace tandry::shell {

// The theme choice as this device stored it in its local settings, read once at start; the defaults where
// nothing is stored.
FixedThemeSettings storedThemeSettings(const Persistence& persistence);

} // namespace tandry::shell
