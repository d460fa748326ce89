#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace tandry {

// The model and fallback model sent for a model mode; both null for a mode the client does not know.
struct ModelChoice {
    std::optional<QString> model;
    std::optional<QString> fallbackModel;
    bool operator==(const ModelChoice&) const = default;
};
ModelChoice resolveModelForMode(const QString& modelMode);

// Drops the blank lines around a block and the indentation its non-blank lines share.
QString trimIdent(const QString& text);

// The fixed instruction added to every user message.
const QString& systemPrompt();

// One item of a session's message list as the thread context reads it.
struct ContextItem {
    enum class Kind { UserText, AgentText, ToolCall, AgentEvent };
    Kind kind;
    QString text; // the tool name for a tool call
};

// The short context of the conversation: a heading, the session's name and up to ten newest entries
// (`newestFirst` is the session's list, newest first), each cut to 500 characters, within 8000 characters.
QString buildThreadContext(const QString& sessionName, const QList<ContextItem>& newestFirst);

struct OutgoingAttachment {
    QString name; // files only
    QString mimeType;
    QString data; // base64
};

struct SessionModes {
    QString permissionMode = QStringLiteral("default");
    QString modelMode = QStringLiteral("default");
    QString effortMode = QStringLiteral("default");
};

// The user record as the agent reads it: role, content, images and files when given, and its meta.
QJsonObject buildUserRecord(const QString& text, const QString& displayText,
                            const QList<OutgoingAttachment>& images, const QList<OutgoingAttachment>& files,
                            const SessionModes& modes, const QString& threadContext);

} // namespace tandry
