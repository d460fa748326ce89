#pragma once

#include "store/session.h"
#include "store/session_helpers.h"

#include <QString>

namespace tandry {

// The permission, model and effort modes a session's composer shows and its messages carry: each "default"
// when the session holds none, so that the context window of "default" applies, not that of no mode.
struct EffectiveModes {
    QString permission = QStringLiteral("default");
    QString model = QStringLiteral("default");
    QString effort = QStringLiteral("default");
};
EffectiveModes effectiveModes(const Session* session);

// Escape in the composer may stop the agent only while the session is "thinking" or "waiting": never while
// a permission request waits for the user, nor while the agent is offline.
bool escapeMayAbort(const SessionStatus& status);

} // namespace tandry
