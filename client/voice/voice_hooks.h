#pragma once

#include "store/message.h"
#include "store/session.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tandry::voice {

// Where the hooks' texts go: the running conversation, if there is one.
struct VoiceOutlet {
    std::function<bool()> running;                    // a voice session is registered and started
    std::function<void(const QString&)> sendContext;  // background the agent does not answer
    std::function<void(const QString&)> sendUserTurn; // a turn the agent answers at once
};

// What the hooks read from the store.
struct VoiceStoreView {
    std::function<std::optional<Session>(const QString& id)> session;
    std::function<std::optional<QList<MessagePtr>>(const QString& id)> messages; // nullopt: none held
};

// Keeps the running voice conversation informed about the sessions: each session's full context once, then
// its events. Session online/offline changes are not told.
class VoiceHooks {
public:
    VoiceHooks(VoiceOutlet outlet, VoiceStoreView store);

    void onSessionFocus(const QString& sessionId, const QJsonObject& metadata = {});
    void onPermissionRequested(const QString& sessionId, const QString& requestId, const QString& toolName,
                               const QJsonValue& toolArgs);
    void onMessages(const QString& sessionId, const QList<MessagePtr>& messages);
    void onReady(const QString& sessionId);
    // The initial context of a conversation about the session; that session then counts as told.
    QString onVoiceStarted(const QString& sessionId);
    void onVoiceStopped();

private:
    void ensureFullContext(const QString& sessionId);
    QString agentName(const QString& sessionId) const;
    void sendContext(const QString& text) const;
    void sendUserTurn(const QString& text) const;

    VoiceOutlet m_outlet;
    VoiceStoreView m_store;
    QSet<QString> m_received;
    QString m_lastFocused;
};

} // namespace tandry::voice
