/*
 * Rebuilds a ToolCall from its JSON map and gives out its input and result after the schema of the
 * matching knownTools() entry has cleaned them. Reading is lenient: a field of the wrong type
 * turns into an empty text, a zero or an absent optional instead of an error. Validation is a
 * separate later step, done by tool name on each request, so the ToolCall itself keeps the values
 * as they came.
 */
#include "tools/tool_call_json.h"

namespace tandry {
namespace {

// Unlike a bare toString(), this keeps a missing or mistyped field (nullopt) apart from one that
// holds an empty text.
std::optional<QString> optionalText(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<double> optionalNumber(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

ToolCall toolCallFromJson(const QJsonObject& map) {
    ToolCall tool;
    tool.name = map.value("name").toString();
    tool.state = map.value("state").toString();
    const QJsonValue input = map.value("input");
    tool.input = input.isUndefined() || input.isNull() ? RawJson() : RawJson(input);
    tool.createdAt = map.value("createdAt").toDouble();
    tool.startedAt = optionalNumber(map, "startedAt");
    tool.completedAt = optionalNumber(map, "completedAt");
    tool.description = optionalText(map, "description");
    // Tested with contains(), not for null: a result that is present but null is kept as a value,
    // and readers such as bashStreams check for it themselves.
    if (map.contains("result"))
        tool.result = RawJson(map.value("result"));
    if (map.value("permission").isObject()) {
        const QJsonObject p = map.value("permission").toObject();
        ToolPermission permission;
        permission.id = p.value("id").toString();
        permission.status = p.value("status").toString();
        permission.reason = optionalText(p, "reason");
        permission.mode = optionalText(p, "mode");
        permission.decision = optionalText(p, "decision");
        permission.date = optionalNumber(p, "date");
        tool.permission = permission;
    }
    return tool;
}

ToolMetadata metadataFromJson(const QJsonValue& value) {
    return value.isObject() ? ToolMetadata(value.toObject()) : std::nullopt;
}

QJsonObject validatedInput(const ToolCall& tool) {
    const QJsonValue input =
        tool.input.isUndefined() ? QJsonValue(QJsonValue::Undefined) : tool.input.toValue();
    const auto it = knownTools().constFind(tool.name);
    // Without a catalogue entry there is no schema to apply; toObject() turns anything that is not
    // an object into an empty one.
    if (it == knownTools().constEnd())
        return input.toObject();
    const schema::ParseResult parsed = it->input.safeParse(input);
    return parsed.ok() ? parsed.value->toObject() : QJsonObject();
}

std::optional<QJsonValue> validatedResult(const ToolCall& tool) {
    if (tool.result.isUndefined())
        return std::nullopt;
    const auto it = knownTools().constFind(tool.name);
    // An entry may lack a result schema, so the pointer-like member is tested before it is used.
    if (it == knownTools().constEnd() || !it->result)
        return std::nullopt;
    const schema::ParseResult parsed = it->result->safeParse(tool.result.toValue());
    return parsed.ok() ? parsed.value : std::nullopt;
}

QList<ToolCall> childToolCalls(const QJsonArray& children) {
    QList<ToolCall> calls;
    for (const QJsonValue& child : children) {
        const QJsonObject message = child.toObject();
        // Other kinds of child messages are skipped, so the list can be shorter than `children`.
        if (message.value("kind") == QLatin1String("tool-call") && message.value("tool").isObject())
            calls << toolCallFromJson(message.value("tool").toObject());
    }
    return calls;
}

} // namespace tandry
