#pragma once

#include "store/message.h"
#include "store/session.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tandry::voice {

// What the voice agents are told about sessions. Every list is put in time order (oldest first) before it is
// cut; an empty result means "nothing to say".

inline constexpr int kMaxHistoryMessages = 50;
inline const QString kDefaultAgentName = QStringLiteral("Claude Code");

QList<MessagePtr> inTimeOrder(QList<MessagePtr> messages);

// The display name of the session's agent ("Claude", "Codex", ...).
QString agentNameOf(const Session& session);
// The session's summary text, else "your project".
QString voiceSessionName(const std::optional<Session>& session);

QString formatMessage(const Message& message, const QString& agent = kDefaultAgentName);
QString formatNewMessages(const QString& sessionId, const QList<MessagePtr>& messages,
                          const QString& agent = kDefaultAgentName);
QString formatHistory(const QString& sessionId, const QList<MessagePtr>& messages,
                      const QString& agent = kDefaultAgentName, int limit = kMaxHistoryMessages);
QString formatSessionFull(const Session& session, const QList<MessagePtr>& messages);
QString formatSessionFocus(const QString& sessionId, const QString& agent = kDefaultAgentName);
QString formatReadyEvent(const QString& sessionId, const QString& agent = kDefaultAgentName);
QString formatPermissionRequest(const QString& sessionId, const QString& requestId, const QString& toolName,
                                const QJsonValue& toolArgs, const QString& agent = kDefaultAgentName);

struct MessagePreview {
    QString speaker; // "user", "assistant" or "system"
    QString text;
};
std::optional<MessagePreview> buildMessagePreview(const Message& message,
                                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// The starting context of a per-session conversation. `messages` nullopt: the store holds none for the
// session.
QString threadContext(const QString& sessionName, const QString& initialContext,
                      const std::optional<QList<MessagePtr>>& messages,
                      const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace tandry::voice
