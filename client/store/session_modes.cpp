/*
 * Works out the modes that apply to a session, falling back to the default for each one
 * separately, and decides from its status whether Escape may abort.
 */
#include "store/session_modes.h"

namespace tandry {

EffectiveModes effectiveModes(const Session* session) {
    EffectiveModes modes;
    if (!session)
        return modes;
    // An empty string counts as unset, so the default stays.
    const auto take = [](const std::optional<QString>& mode, QString& into) {
        if (mode && !mode->isEmpty())
            into = *mode;
    };
    take(session->permissionMode, modes.permission);
    take(session->modelMode, modes.model);
    take(session->effortMode, modes.effort);
    return modes;
}

bool escapeMayAbort(const SessionStatus& status) {
    return status.state == QLatin1String("thinking") || status.state == QLatin1String("waiting");
}

} // namespace tandry
