/*
 * Rebuilds tool calls and messages from JSON maps, the reverse of what the message list hands to
 * QML. messagesFromMaps walks an array, passes each tool map to toolCallFromMap and calls itself
 * for the children. Decoding does not fail: a field that is missing or of the wrong type becomes
 * an empty value, a zero or an unset optional.
 */
#include "cards/tool_json.h"

namespace tandry {

namespace {

// A missing key, a null and a wrong type all give nullopt, but an empty string is kept as a value.
std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Zero is a value here and stays distinct from a missing number.
std::optional<double> optionalNumber(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

ToolCall toolCallFromMap(const QJsonObject& object) {
    ToolCall tool;
    tool.name = object.value(QStringLiteral("name")).toString();
    tool.state = object.value(QStringLiteral("state")).toString();
    const QJsonValue input = object.value(QStringLiteral("input"));
    // A null input is treated like a missing one, unlike the result below, where the presence of
    // the key decides.
    tool.input = input.isUndefined() || input.isNull() ? RawJson() : RawJson(input);
    tool.createdAt = object.value(QStringLiteral("createdAt")).toDouble();
    tool.startedAt = optionalNumber(object, "startedAt");
    tool.completedAt = optionalNumber(object, "completedAt");
    tool.description = optionalText(object, "description");
    if (object.contains(QStringLiteral("result")))
        tool.result = RawJson(object.value(QStringLiteral("result")));
    const QJsonValue permission = object.value(QStringLiteral("permission"));
    // Without an object the permission stays unset, which toolCardState reads as neither refused
    // nor waiting.
    if (permission.isObject()) {
        const QJsonObject p = permission.toObject();
        ToolPermission decoded;
        decoded.id = p.value(QStringLiteral("id")).toString();
        decoded.status = p.value(QStringLiteral("status")).toString();
        decoded.reason = optionalText(p, "reason");
        decoded.mode = optionalText(p, "mode");
        decoded.decision = optionalText(p, "decision");
        decoded.date = optionalNumber(p, "date");
        // An empty array gives a set but empty list, distinct from no list. An entry that is not a
        // string stays in as an empty string.
        if (p.value(QStringLiteral("allowedTools")).isArray()) {
            QStringList tools;
            for (const QJsonValue& v : p.value(QStringLiteral("allowedTools")).toArray())
                tools.append(v.toString());
            decoded.allowedTools = tools;
        }
        tool.permission = decoded;
    }
    return tool;
}

// Gives one message per array element, in order; an element that is not an object becomes an
// AgentText message with empty fields. The recursion ends where children is missing or empty,
// since that converts to an empty array.
QList<MessagePtr> messagesFromMaps(const QJsonArray& array) {
    QList<MessagePtr> messages;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        auto message = std::make_shared<Message>();
        const QString kind = object.value(QStringLiteral("kind")).toString();
        message->id = object.value(QStringLiteral("id")).toString();
        message->createdAt = object.value(QStringLiteral("createdAt")).toDouble();
        message->text = object.value(QStringLiteral("text")).toString();
        // An unknown or missing kind falls through to AgentText, so nothing is dropped. Only a
        // tool call reads tool and children.
        if (kind == QLatin1String("user-text"))
            message->kind = Message::Kind::UserText;
        else if (kind == QLatin1String("tool-call")) {
            message->kind = Message::Kind::ToolCall;
            // A tool call without a tool object keeps its kind and its children.
            if (object.value(QStringLiteral("tool")).isObject())
                message->tool = toolCallFromMap(object.value(QStringLiteral("tool")).toObject());
            message->children = messagesFromMaps(object.value(QStringLiteral("children")).toArray());
        } else if (kind == QLatin1String("agent-event"))
            message->kind = Message::Kind::AgentEvent;
        else
            message->kind = Message::Kind::AgentText;
        messages.append(message);
    }
    return messages;
}

} // namespace tandry
