#pragma once

#include "store/known_tools.h"
#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace tandry {

// A tool call back from the map that cards and screens hold (the form `toJsonObject(const ToolCall&)` gives).
// Missing or mistyped fields stay empty.
ToolCall toolCallFromJson(const QJsonObject& map);

// The session metadata as cards hold it: an object, or none.
ToolMetadata metadataFromJson(const QJsonValue& value);

// The call's input as its catalogue entry cleans it; an empty object when it does not validate, so that a
// view treats every field as missing. Unknown tools keep their input as it is when it is an object.
QJsonObject validatedInput(const ToolCall& tool);

// The call's result as its catalogue entry cleans it; none when there is no result, no result rule, or the
// result does not validate.
std::optional<QJsonValue> validatedResult(const ToolCall& tool);

// The tool calls among a call's child messages (maps of `toJsonObject(const Message&)`), in order.
QList<ToolCall> childToolCalls(const QJsonArray& children);

} // namespace tandry
