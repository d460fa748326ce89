// The earlier way of reading a record, kept only to check the one the client uses against it: the record
// schemas' QJsonValue parse, then normalization over the cleaned QJsonValue tree.
#include "support/legacy_normalize.h"

#include "encryption/message_schemas.h"

#include <QJsonArray>

namespace tandry::testing {

namespace {

std::optional<QString> optionalText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

bool isEmptyValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return true;
    case QJsonValue::String:
        return value.toString().isEmpty();
    case QJsonValue::Array:
        return value.toArray().isEmpty();
    case QJsonValue::Object:
        return value.toObject().isEmpty();
    default:
        return false;
    }
}

// What a tool result shows: the line's own tool-use result when there is one, else the item's content,
// reduced to its first text unless it carries an image.
QJsonValue toolResultContent(const QJsonValue& content, const QJsonValue& toolUseResult) {
    if (!isEmptyValue(toolUseResult))
        return toolUseResult;
    if (content.isString())
        return content;
    const QJsonArray blocks = content.toArray();
    for (const QJsonValue& block : blocks) {
        if (block[QLatin1String("type")] == QLatin1String("image"))
            return content;
    }
    if (!blocks.isEmpty() && blocks.first()[QLatin1String("type")] == QLatin1String("text"))
        return blocks.first()[QLatin1String("text")];
    return QString();
}

std::optional<ToolResultPermissions> toolResultPermissions(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    ToolResultPermissions permissions;
    permissions.date = value[QLatin1String("date")].toDouble();
    permissions.result = value[QLatin1String("result")].toString();
    permissions.mode = optionalText(value[QLatin1String("mode")]);
    if (value[QLatin1String("allowedTools")].isArray())
        permissions.allowedTools = value[QLatin1String("allowedTools")].toVariant().toStringList();
    permissions.decision = optionalText(value[QLatin1String("decision")]);
    return permissions;
}

std::optional<QJsonObject> optionalObject(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

NormalizedMessage makeMessage(const QString& id, const std::optional<QString>& localId, double createdAt) {
    NormalizedMessage message;
    message.id = id;
    message.localId = localId;
    message.createdAt = createdAt;
    return message;
}

std::optional<NormalizedMessage> normalizeUserRecord(NormalizedMessage message, const QJsonObject& record) {
    UserContent content;
    content.text = record[QLatin1String("content")][QLatin1String("text")].toString();
    if (record.contains(QLatin1String("images"))) {
        QList<ImageAttachment> images;
        for (const QJsonValue& image : record[QLatin1String("images")].toArray())
            images.append(
                {image[QLatin1String("mimeType")].toString(), image[QLatin1String("data")].toString()});
        content.images = images;
    }
    if (record.contains(QLatin1String("files"))) {
        QList<FileAttachment> files;
        for (const QJsonValue& file : record[QLatin1String("files")].toArray())
            files.append({file[QLatin1String("name")].toString(), file[QLatin1String("mimeType")].toString(),
                          file[QLatin1String("data")].toString()});
        content.files = files;
    }
    message.meta = optionalObject(record[QLatin1String("meta")]);
    message.content = std::move(content);
    return message;
}

std::optional<NormalizedMessage> normalizeAssistantLine(NormalizedMessage message, const QJsonObject& line,
                                                        const QString& uuid,
                                                        const std::optional<QString>& parent) {
    const QJsonObject body = line[QLatin1String("message")].toObject();
    AgentContent content;
    for (const QJsonValue& item : body[QLatin1String("content")].toArray()) {
        const QString type = item[QLatin1String("type")].toString();
        if (type == QLatin1String("text")) {
            content.items.emplace_back(NormalizedText{item[QLatin1String("text")].toString(), uuid, parent});
        } else if (type == QLatin1String("tool_use")) {
            const QJsonValue input = item[QLatin1String("input")];
            content.items.emplace_back(NormalizedToolCall{
                item[QLatin1String("id")].toString(), item[QLatin1String("name")].toString(), input,
                optionalText(input[QLatin1String("description")]), uuid, parent});
        }
    }
    if (content.items.empty())
        return std::nullopt;
    content.usage = optionalObject(body[QLatin1String("usage")]);
    message.isSidechain = line[QLatin1String("isSidechain")].toBool();
    message.content = std::move(content);
    return message;
}

std::optional<NormalizedMessage> normalizeUserLine(NormalizedMessage message, const QJsonObject& line,
                                                   const QString& uuid,
                                                   const std::optional<QString>& parent) {
    const QJsonValue body = line[QLatin1String("message")][QLatin1String("content")];
    const bool isSidechain = line[QLatin1String("isSidechain")].toBool();
    if (body.isString()) {
        if (isSidechain) {
            message.isSidechain = true;
            message.meta.reset();
            message.content = AgentContent{{NormalizedSidechain{uuid, body.toString()}}, std::nullopt};
        } else {
            message.meta.reset();
            message.content = UserContent{body.toString(), std::nullopt, std::nullopt};
        }
        return message;
    }
    const QJsonValue toolUseResult = line[QLatin1String("toolUseResult")];
    AgentContent content;
    for (const QJsonValue& item : body.toArray()) {
        if (item[QLatin1String("type")] != QLatin1String("tool_result"))
            continue;
        content.items.emplace_back(
            NormalizedToolResult{item[QLatin1String("tool_use_id")].toString(),
                                 toolResultContent(item[QLatin1String("content")], toolUseResult),
                                 item[QLatin1String("is_error")].toBool(), uuid, parent,
                                 toolResultPermissions(item[QLatin1String("permissions")])});
    }
    message.isSidechain = isSidechain;
    message.content = std::move(content);
    return message;
}

std::optional<NormalizedMessage> normalizeOutputLine(NormalizedMessage message, const QJsonObject& line) {
    if (line[QLatin1String("isMeta")].toBool() || line[QLatin1String("isCompactSummary")].toBool())
        return std::nullopt;
    const QString type = line[QLatin1String("type")].toString();
    if (type != QLatin1String("assistant") && type != QLatin1String("user"))
        return std::nullopt;
    const std::optional<QString> uuid = optionalText(line[QLatin1String("uuid")]);
    if (!uuid)
        return std::nullopt;
    const std::optional<QString> parent = optionalText(line[QLatin1String("parentUuid")]);
    if (type == QLatin1String("assistant"))
        return normalizeAssistantLine(std::move(message), line, *uuid, parent);
    return normalizeUserLine(std::move(message), line, *uuid, parent);
}

CompanionEvent companionEvent(const QJsonObject& event) {
    return {event[QLatin1String("type")].toString(), event[QLatin1String("mode")].toString(),
            event[QLatin1String("message")].toString(), event[QLatin1String("endsAt")].toDouble()};
}

NormalizedMessage normalizeCodexItem(NormalizedMessage message, const QJsonObject& item) {
    const QString type = item[QLatin1String("type")].toString();
    const QString itemId = item[QLatin1String("id")].toString();
    AgentContent content;
    if (type == QLatin1String("tool-call")) {
        QString name = item[QLatin1String("name")].toString();
        if (name.isEmpty())
            name = QStringLiteral("unknown");
        content.items.emplace_back(NormalizedToolCall{item[QLatin1String("callId")].toString(), name,
                                                      item[QLatin1String("input")], std::nullopt, itemId,
                                                      std::nullopt});
    } else if (type == QLatin1String("tool-call-result")) {
        content.items.emplace_back(NormalizedToolResult{item[QLatin1String("callId")].toString(),
                                                        item[QLatin1String("output")], false, itemId,
                                                        std::nullopt, std::nullopt});
    } else {
        content.items.emplace_back(
            NormalizedText{item[QLatin1String("message")].toString(), message.id, std::nullopt});
    }
    message.content = std::move(content);
    return message;
}

} // namespace

std::optional<NormalizedMessage> legacyNormalizeRawMessage(const QString& id,
                                                           const std::optional<QString>& localId,
                                                           double createdAt, const QJsonValue& record) {
    const schema::ParseResult parsed = RawRecordSchema().safeParse(record);
    if (!parsed.ok())
        return std::nullopt;
    const QJsonObject valid = parsed.value->toObject();
    NormalizedMessage message = makeMessage(id, localId, createdAt);
    if (valid[QLatin1String("role")] == QLatin1String("user"))
        return normalizeUserRecord(std::move(message), valid);

    const QJsonObject content = valid[QLatin1String("content")].toObject();
    const QString type = content[QLatin1String("type")].toString();
    const QJsonObject data = content[QLatin1String("data")].toObject();
    if (type == QLatin1String("event")) {
        message.content = companionEvent(data);
        return message;
    }
    message.meta = optionalObject(valid[QLatin1String("meta")]);
    if (type == QLatin1String("codex"))
        return normalizeCodexItem(std::move(message), data);
    return normalizeOutputLine(std::move(message), data);
}

} // namespace tandry::testing
