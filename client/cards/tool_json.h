#pragma once

#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tandry {

// The tool call and child messages back from the maps that the message list gives QML (toJsonObject).
ToolCall toolCallFromJson(const QJsonObject& object);
QList<MessagePtr> messagesFromJson(const QJsonArray& array);

} // namespace tandry
