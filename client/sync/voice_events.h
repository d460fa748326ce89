#pragma once

#include "store/message.h"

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
};

} // namespace tandry
