#include "sync/store_hooks.h"

#include "sync/sync.h"

namespace tandry {

Storage::Hooks engineHooks(const std::unique_ptr<Sync>& engine) {
    Storage::Hooks hooks;
    hooks.syncSettings = [&engine](const QJsonObject& delta) {
        if (engine)
            engine->applySettings(delta);
    };
    hooks.assumeUsers = [&engine](const QStringList& userIds) {
        if (engine)
            engine->assumeUsers(userIds);
    };
    return hooks;
}

} // namespace tandry
