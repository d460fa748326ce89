#pragma once

#include <QString>

namespace tandry {

// The desktop window's condition, as the window system reports it.
struct WindowCondition {
    bool visible = true;
    bool minimised = false;
    bool focused = true;
};

// What that condition means to the sync engine. A minimised or hidden window is in the background: nothing
// is re-read on a timer, and showing it again re-reads every resource. A window that is shown but not focused
// stays active for syncing (focusing it again re-reads nothing), but the user is not looking at it, so a new
// agent reply still posts a notification.
struct AppPresence {
    QString appState = QStringLiteral("active"); // "active" or "background"
    bool looking = true;
    bool operator==(const AppPresence&) const = default;
};

AppPresence appPresenceOf(const WindowCondition& window);

} // namespace tandry
