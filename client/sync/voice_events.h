#pragma once

#include "store/message.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace tandry {

// What the sync engine tells a running voice conversation about the sessions it applies; each unset one is
// not told.
struct VoiceEvents {
    std::function<void(const QString& sessionId, const QString& requestId, const QString& tool,
                       const QJsonValue& arguments)>
        permissionRequested;
    std::function<void(const QString& sessionId, const QList<MessagePtr>& messages)> messages;
    std::function<void(const QString& sessionId)> ready;
    // A session came into view (its screen opened, or a message of it arrived).
    std::function<void(const QString& sessionId, const QJsonObject& metadata)> focused;
    // The store's own texts about the session a conversation is bound to.
    std::function<bool(const QString& sessionId)> runsFor;
    std::function<void(const QString& text)> sendText;
    std::function<void(const QString& text)> sendContext;
};

} // namespace tandry
