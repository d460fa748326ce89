/*
 * Reduces the window's state to an app state and whether the user is looking at it.
 */
#include "sync/app_presence.h"

namespace tandry {

AppPresence appPresenceOf(const WindowCondition& window) {
    const bool onScreen = window.visible && !window.minimised;
    return AppPresence{onScreen ? QStringLiteral("active") : QStringLiteral("background"),
                       onScreen && window.focused};
}

} // namespace tandry
