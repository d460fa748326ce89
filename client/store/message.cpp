/*
 * Turns the items of a message list into JSON objects, with one overload for each level of
 * nesting. The message overload writes the common keys, picks by kind what else goes in, and calls
 * down to the tool call, its permission or the agent event; for a sub-agent's thread it calls
 * itself. Absent values are mostly left out, but a tool call writes some of them as null, so a
 * reader has to cope with both.
 */
#include "store/message.h"

#include <QJsonArray>

namespace tandry {
namespace {

// An unset optional leaves the key out; one that holds an empty string still writes it.
void insertIf(QJsonObject& object, const char* key, const std::optional<QString>& value) {
    if (value)
        object.insert(key, *value);
}

void insertIf(QJsonObject& object, const char* key, const std::optional<double>& value) {
    if (value)
        object.insert(key, *value);
}

QJsonObject toJsonObject(const ToolPermission& p) {
    QJsonObject object{{"id", p.id}, {"status", p.status}};
    insertIf(object, "reason", p.reason);
    insertIf(object, "mode", p.mode);
    if (p.allowedTools)
        object.insert("allowedTools", QJsonArray::fromStringList(*p.allowedTools));
    insertIf(object, "decision", p.decision);
    insertIf(object, "date", p.date);
    return object;
}

QJsonObject toJsonObject(const CompanionEvent& event) {
    QJsonObject object{{"type", event.type}};
    // Only the field that goes with the type is written; a type not listed here yields an object
    // with nothing but "type".
    if (event.type == QLatin1String("switch"))
        object.insert("mode", event.mode);
    else if (event.type == QLatin1String("message"))
        object.insert("message", event.message);
    else if (event.type == QLatin1String("limit-reached"))
        object.insert("endsAt", event.endsAt);
    return object;
}

} // namespace

QString messageKindName(Message::Kind kind) {
    switch (kind) {
    case Message::Kind::UserText:
        return QStringLiteral("user-text");
    case Message::Kind::AgentText:
        return QStringLiteral("agent-text");
    case Message::Kind::ToolCall:
        return QStringLiteral("tool-call");
    case Message::Kind::AgentEvent:
        return QStringLiteral("agent-event");
    }
    return {};
}

QJsonObject toJsonObject(const ToolCall& tool) {
    // These seven keys are present for every tool call, with null for a value that is not there
    // yet.
    QJsonObject object{{"name", tool.name},
                       {"state", tool.state},
                       {"input", tool.input.isUndefined() ? QJsonValue() : tool.input.toValue()},
                       {"createdAt", tool.createdAt},
                       {"startedAt", tool.startedAt ? QJsonValue(*tool.startedAt) : QJsonValue()},
                       {"completedAt", tool.completedAt ? QJsonValue(*tool.completedAt) : QJsonValue()},
                       {"description", tool.description ? QJsonValue(*tool.description) : QJsonValue()}};
    // Unlike the input, an undefined result leaves its key out, so a call without output differs
    // from one whose result is JSON null.
    if (!tool.result.isUndefined())
        object.insert("result", tool.result.toValue());
    if (tool.permission)
        object.insert("permission", toJsonObject(*tool.permission));
    return object;
}

QJsonObject toJsonObject(const Message& message) {
    QJsonObject object{
        {"kind", messageKindName(message.kind)}, {"id", message.id}, {"createdAt", message.createdAt}};
    switch (message.kind) {
    case Message::Kind::UserText:
    case Message::Kind::AgentText:
        object.insert("text", message.text);
        break;
    case Message::Kind::ToolCall: {
        if (message.tool)
            object.insert("tool", toJsonObject(*message.tool));
        // A tool call without a sub-agent thread still gets an empty array. The children must not
        // be null, as they are dereferenced unchecked.
        QJsonArray children;
        for (const MessagePtr& child : message.children)
            children.append(toJsonObject(*child));
        object.insert("children", children);
        break;
    }
    case Message::Kind::AgentEvent:
        if (message.event)
            object.insert("event", toJsonObject(*message.event));
        break;
    }
    insertIf(object, "displayText", message.displayText);
    // From here on the optional decides, not the kind. Attachments shrink to a count and a list of
    // names, so their contents stay out of the JSON.
    if (message.images)
        object.insert("imageCount", int(message.images->size()));
    if (message.files) {
        QJsonArray names;
        for (const FileAttachment& file : *message.files)
            names.append(file.name);
        object.insert("fileNames", names);
    }
    if (message.meta)
        object.insert("meta", message.meta->toValue());
    return object;
}

} // namespace tandry
