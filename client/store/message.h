#pragma once

#include "encryption/normalized_message.h"
#include "store/shared_optional.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The items of a session's message list, as the reducer makes them and the screens show them.
namespace tandry {

// A permission decision attached to a tool call.
struct ToolPermission {
    QString id;
    QString status; // "pending", "approved", "denied" or "canceled"
    std::optional<QString> reason;
    std::optional<QString> mode;
    std::optional<QStringList> allowedTools;
    std::optional<QString> decision; // "approved", "approved_for_session", "denied" or "abort"
    std::optional<double> date;      // when a tool result reported the decision
    bool operator==(const ToolPermission&) const = default;
};

struct ToolCall {
    QString name;
    QString state; // "running", "completed" or "error"
    RawJson input; // the arguments, parsed only where a card or the reducer reads them
    double createdAt = 0;
    std::optional<double> startedAt;
    std::optional<double> completedAt;
    std::optional<QString> description;
    RawJson result; // the tool's output, "Approved", {error: reason}, or undefined while there is none
    std::optional<ToolPermission> permission;
    bool operator==(const ToolCall&) const = default;
};

// Token usage of the newest agent record that carried one.
struct SessionUsage {
    double inputTokens = 0;
    double outputTokens = 0;
    double cacheCreation = 0;
    double cacheRead = 0;
    double contextSize = 0;
    double timestamp = 0;
    bool operator==(const SessionUsage&) const = default;
};

struct Message;
using MessagePtr = std::shared_ptr<const Message>;

struct Message {
    enum class Kind { UserText, AgentText, ToolCall, AgentEvent };

    Kind kind = Kind::AgentText;
    QString id; // local id, unique within the session
    double createdAt = 0;
    QString text;                                 // user-text, agent-text
    std::optional<QString> displayText;           // user-text, when the meta has one
    std::optional<QList<ImageAttachment>> images; // user-text, only when non-empty
    std::optional<QList<FileAttachment>> files;   // user-text, only when non-empty
    SharedOptional<ToolCall> tool;                // tool-call (shared with the reducer until either changes)
    QList<MessagePtr> children;                   // tool-call: the sub-agent thread it started
    SharedOptional<CompanionEvent> event;         // agent-event
    std::optional<RawJson> meta;                  // the record's meta (an object)
};

QString messageKindName(Message::Kind kind); // "user-text", "agent-text", "tool-call", "agent-event"

// The message as JSON (kind, text, tool with its state and permission, children, event), for QML and tests.
QJsonObject toJsonObject(const Message& message);
QJsonObject toJsonObject(const ToolCall& tool);

} // namespace tandry
