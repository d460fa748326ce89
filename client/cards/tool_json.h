#pragma once

#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry {

// The tool call and child messages back from the maps that the message list gives QML (toJsonObject).
ToolCall toolCallFromMap(const QJsonObject& object);
QList<MessagePtr> messagesFromMaps(const QJsonArray& array);

} // namespace tandry
