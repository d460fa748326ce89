/*
 * Builds store callbacks that look at the engine pointer when called, not when built. They capture
 * the caller's unique_ptr by reference, so that pointer object must outlive the hooks, while the
 * engine inside it may come and go.
 */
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
    // The store's texts for a conversation bound to the session go through the engine's voice events.
    hooks.voiceRunsFor = [&engine](const QString& sessionId) {
        // Without an engine or a runsFor handler the answer is false.
        return engine && engine->voiceEvents().runsFor && engine->voiceEvents().runsFor(sessionId);
    };
    hooks.voiceSendText = [&engine](const QString& text) {
        if (engine && engine->voiceEvents().sendText)
            engine->voiceEvents().sendText(text);
    };
    hooks.voiceSendContext = [&engine](const QString& text) {
        if (engine && engine->voiceEvents().sendContext)
            engine->voiceEvents().sendContext(text);
    };
    return hooks;
}

} // namespace tandry
