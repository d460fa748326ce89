/*
 * Converts normalized messages to JSON and reads raw records into them. Writing starts with the
 * fields common to all messages, then adds role and content for whichever of user, agent or event
 * the message holds; agent items go through itemToJson one by one. Reading is handed to
 * readRecordText.
 */
#include "encryption/normalized_message.h"

#include "encryption/json.h"

#include <QJsonArray>

namespace tandry {

namespace {

// Keeps the key present with a null value, unlike the optional fields further down, which are left
// out when unset.
QJsonValue textOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject itemToJson(const NormalizedAgentItem& item) {
    // The lambda names its return type because the branches return braced lists, from which no
    // type could be deduced.
    return std::visit(
        [](const auto& value) -> QJsonObject {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, NormalizedText>) {
                return {{"type", "text"},
                        {"text", value.text},
                        {"uuid", value.uuid},
                        {"parentUUID", textOrNull(value.parentUUID)}};
            } else if constexpr (std::is_same_v<T, NormalizedToolCall>) {
                return {{"type", "tool-call"},
                        {"id", value.id},
                        {"name", value.name},
                        {"input", value.input},
                        {"description", textOrNull(value.description)},
                        {"uuid", value.uuid},
                        {"parentUUID", textOrNull(value.parentUUID)}};
            } else if constexpr (std::is_same_v<T, NormalizedToolResult>) {
                // is_error is written even when false, while permissions appears only when set.
                // Note that the key is tool_use_id although the member is toolUseId.
                QJsonObject json{{"type", "tool-result"},    {"tool_use_id", value.toolUseId},
                                 {"content", value.content}, {"is_error", value.isError},
                                 {"uuid", value.uuid},       {"parentUUID", textOrNull(value.parentUUID)}};
                if (value.permissions) {
                    const ToolResultPermissions& p = *value.permissions;
                    QJsonObject permissions{{"date", p.date}, {"result", p.result}};
                    if (p.mode)
                        permissions.insert("mode", *p.mode);
                    if (p.allowedTools)
                        permissions.insert("allowedTools", QJsonArray::fromStringList(*p.allowedTools));
                    if (p.decision)
                        permissions.insert("decision", *p.decision);
                    json.insert("permissions", permissions);
                }
                return json;
            } else {
                // Every remaining alternative lands here and must have uuid and prompt, so a new
                // item type without them fails to compile until it gets its own branch. No
                // parentUUID is written for this kind.
                return {{"type", "sidechain"}, {"uuid", value.uuid}, {"prompt", value.prompt}};
            }
        },
        item);
}

} // namespace

QString itemUuid(const NormalizedAgentItem& item) {
    // Compiles only while every alternative has a uuid of the same type.
    return std::visit([](const auto& value) { return value.uuid; }, item);
}

std::optional<QString> itemParentUuid(const NormalizedAgentItem& item) {
    return std::visit(
        [](const auto& value) -> std::optional<QString> {
            // The member test is made at compile time for each alternative. An empty result can
            // therefore mean that the item has no parent or that its type has no such field.
            if constexpr (requires { value.parentUUID; })
                return value.parentUUID;
            else
                return std::nullopt;
        },
        item);
}

std::optional<NormalizedMessage> normalizeRawMessage(const QString& id, const std::optional<QString>& localId,
                                                     double createdAt, const QJsonValue& record) {
    // The record is turned back into JSON text because the reader works on text; only the message
    // part of its result is kept.
    return readRecordText(id, localId, createdAt, toJson(record)).message;
}

QJsonObject toJsonObject(const NormalizedMessage& message) {
    // These four keys are present for every message, whatever its role.
    QJsonObject json{{"id", message.id},
                     {"localId", textOrNull(message.localId)},
                     {"createdAt", message.createdAt},
                     {"isSidechain", message.isSidechain}};
    if (message.meta)
        json.insert("meta", message.meta->toValue());
    if (const UserContent* user = message.user()) {
        json.insert("role", "user");
        json.insert("content", QJsonObject{{"type", "text"}, {"text", user->text}});
        // A list that is set but empty is written as [], and an unset one leaves the key out, so
        // the difference survives. The same holds for files.
        if (user->images) {
            QJsonArray images;
            for (const ImageAttachment& image : *user->images)
                images.append(QJsonObject{{"mimeType", image.mimeType}, {"data", image.data}});
            json.insert("images", images);
        }
        if (user->files) {
            QJsonArray files;
            for (const FileAttachment& file : *user->files)
                files.append(
                    QJsonObject{{"name", file.name}, {"mimeType", file.mimeType}, {"data", file.data}});
            json.insert("files", files);
        }
    } else if (const AgentContent* agent = message.agent()) {
        json.insert("role", "agent");
        QJsonArray items;
        // Items keep their order, and an agent message without any gets an empty content array.
        for (const NormalizedAgentItem& item : agent->items)
            items.append(itemToJson(item));
        json.insert("content", items);
        if (agent->usage)
            json.insert("usage", agent->usage->toValue());
    } else if (const CompanionEvent* event = message.event()) {
        json.insert("role", "event");
        // Only the field that belongs to the type is added, so a ready event comes out as
        // {"type":"ready"} and unused members of the struct do not leak into the JSON.
        QJsonObject content{{"type", event->type}};
        if (event->type == QLatin1String("switch"))
            content.insert("mode", event->mode);
        else if (event->type == QLatin1String("message"))
            content.insert("message", event->message);
        else if (event->type == QLatin1String("limit-reached"))
            content.insert("endsAt", event->endsAt);
        json.insert("content", content);
    }
    return json;
}

} // namespace tandry
