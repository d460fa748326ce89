#pragma once

#include "encryption/raw_json.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// The one flat shape of a session message that the message reducer consumes, made from a decrypted record.
// Text the user reads is a QString; JSON the client only shows or passes on is a RawJson (see raw_json.h).
namespace tandry {

struct NormalizedText {
    QString text;
    QString uuid;
    std::optional<QString> parentUUID;
    bool operator==(const NormalizedText&) const = default;
};

struct NormalizedToolCall {
    QString id;
    QString name;
    RawJson input; // the tool's arguments as the agent sent them (undefined when it sent none)
    std::optional<QString> description;
    QString uuid;
    std::optional<QString> parentUUID;
    bool operator==(const NormalizedToolCall&) const = default;
};

// The permission decision that a tool result reports for its call.
struct ToolResultPermissions {
    double date = 0;
    QString result; // "approved" or "denied"
    std::optional<QString> mode;
    std::optional<QStringList> allowedTools;
    std::optional<QString> decision; // "approved", "approved_for_session", "denied" or "abort"
    bool operator==(const ToolResultPermissions&) const = default;
};

struct NormalizedToolResult {
    QString toolUseId;
    RawJson content; // a text, a list of text and image blocks, or the line's tool-use result
    bool isError = false;
    QString uuid;
    std::optional<QString> parentUUID;
    std::optional<ToolResultPermissions> permissions;
    bool operator==(const NormalizedToolResult&) const = default;
};

// The prompt that opens a sub-agent thread.
struct NormalizedSidechain {
    QString uuid;
    QString prompt;
    bool operator==(const NormalizedSidechain&) const = default;
};

using NormalizedAgentItem =
    std::variant<NormalizedText, NormalizedToolCall, NormalizedToolResult, NormalizedSidechain>;

QString itemUuid(const NormalizedAgentItem& item);
std::optional<QString> itemParentUuid(const NormalizedAgentItem& item); // nullopt for a sidechain item

struct ImageAttachment {
    QString mimeType;
    QString data; // base64
    bool operator==(const ImageAttachment&) const = default;
};

struct FileAttachment {
    QString name;
    QString mimeType;
    QString data; // base64
    bool operator==(const FileAttachment&) const = default;
};

struct UserContent {
    QString text;
    std::optional<QList<ImageAttachment>> images; // set when the record had them
    std::optional<QList<FileAttachment>> files;
    bool operator==(const UserContent&) const = default;
};

struct AgentContent {
    std::vector<NormalizedAgentItem> items;
    std::optional<RawJson> usage; // the line's token usage (an object), counts that were not numbers made 0
    bool operator==(const AgentContent&) const = default;
};

// An event of the companion itself.
struct CompanionEvent {
    QString type;      // "switch", "message", "limit-reached" or "ready"
    QString mode;      // "switch": "local" or "remote"
    QString message;   // "message"
    double endsAt = 0; // "limit-reached"
    bool operator==(const CompanionEvent&) const = default;
};

struct NormalizedMessage {
    enum class Role { User, Agent, Event }; // in the order of `content`'s alternatives

    QString id; // the server message id
    std::optional<QString> localId;
    double createdAt = 0;
    bool isSidechain = false;
    std::optional<RawJson> meta; // the record's validated meta (an object), when it had one
    std::variant<UserContent, AgentContent, CompanionEvent> content;

    Role role() const { return static_cast<Role>(content.index()); }
    const UserContent* user() const { return std::get_if<UserContent>(&content); }
    const AgentContent* agent() const { return std::get_if<AgentContent>(&content); }
    const CompanionEvent* event() const { return std::get_if<CompanionEvent>(&content); }
    bool operator==(const NormalizedMessage&) const = default;
};

// What one opened record gives. `readable` is false when its text is not one JSON value or is JSON null: such
// a record counts as not opened, and may be tried again later. Otherwise `message` is the message to show, or
// nullopt when there is nothing to show: the record does not validate, or it is one the user never sees.
struct RecordReading {
    bool readable = false;
    std::optional<NormalizedMessage> message;
};

// Reads an opened record's plaintext (UTF-8 JSON, as an envelope seals it) straight into its message,
// checking it on the way exactly as the record schemas do (RawRecordSchema() and its parts) without building
// a QJsonValue tree. Text that is not well-formed UTF-8, or that has white space a JSON parser does not skip
// around it, is read as its UTF-8 decoding with replacement characters, trimmed.
RecordReading readRecordText(const QString& id, const std::optional<QString>& localId, double createdAt,
                             QByteArrayView plaintext);

// Turns a decrypted record (any value, null included) into the message to show, or nullopt when there is
// nothing to show: the record does not validate, or it is one the user never sees.
std::optional<NormalizedMessage> normalizeRawMessage(const QString& id, const std::optional<QString>& localId,
                                                     double createdAt, const QJsonValue& record);

// The message as JSON in its wire-like shape ("role", "content", ...), for logs, snapshots and tests.
QJsonObject toJsonObject(const NormalizedMessage& message);

} // namespace tandry
