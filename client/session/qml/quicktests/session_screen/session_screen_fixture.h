#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <QQuickItem>
#include <QStringList>
#include <QTemporaryDir>

namespace tandry::testing {

// The application root as the session screen sees it (`client.sync`, `client.storage`, `client.navigator`),
// signed in to the stand-in with a machine and three sessions: a conversation with user and agent messages
// and tool calls whose companion is out of date, an empty one, and one whose agent replies to what it is
// sent.
class SessionScreenFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString emptySessionId MEMBER m_emptySessionId CONSTANT)
    Q_PROPERTY(QString replySessionId MEMBER m_replySessionId CONSTANT)

public:
    SessionScreenFixture();
    ~SessionScreenFixture() override;

    QObject* storage() const;
    QObject* navigator() { return &m_routes; }

    // Agent lines arriving in a session as the companion writes them.
    Q_INVOKABLE void agentSays(const QString& sessionId, const QStringList& lines);
    // The next user message to the session is answered with these lines.
    Q_INVOKABLE void scriptReply(const QString& sessionId, const QStringList& lines);
    // The texts of the user messages the companion received in the session.
    Q_INVOKABLE QStringList received(const QString& sessionId);
    // How many abort calls the companion answered for the session.
    Q_INVOKABLE int aborts(const QString& sessionId);
    // A new session holding `count` messages and a last one, "The newest message.", loaded into the store;
    // its id (empty on failure).
    Q_INVOKABLE QString makeLongSession(int count);
    // A new session of `calls` calls of a tool with no view of its own (its card shows the plain input and
    // output), each with 20 lines of output and followed by the agent's line, loaded into the store; its id
    // (empty on failure).
    Q_INVOKABLE QString makeToolSession(int calls);
    // A new session of a day's work, loaded into the store: the user's request, the agent's markdown, an Edit
    // with a diff, a Bash call with its output and a call still running; its id (empty on failure).
    Q_INVOKABLE QString makeWorkSession();
    // A session with no messages whose summary, host and last folder are all `text`, once it is in the store;
    // its id (empty on failure).
    Q_INVOKABLE QString makeNamedSession(const QString& text);
    // The next user message to the session is answered with a Bash call of `command` that waits for consent,
    // then "Done: <command>" once allowed or "Stopped." once denied.
    Q_INVOKABLE void scriptPermission(const QString& sessionId, const QString& toolId,
                                      const QString& command);
    // The user sends `text` to the session, as from another device.
    Q_INVOKABLE void userSends(const QString& sessionId, const QString& text);
    // The state of the permission of the session's Bash call of `command` in the store ("" while there is
    // none).
    Q_INVOKABLE QString permissionStatus(const QString& sessionId, const QString& command) const;
    Q_INVOKABLE QString storedDraft(const QString& sessionId) const;
    // The agent's activity as the companion reports it.
    Q_INVOKABLE void setThinking(const QString& sessionId, bool thinking);
    Q_INVOKABLE void setAgentState(const QString& sessionId, const QJsonObject& agentState);
    // A file of `size` bytes dragged from outside and dropped on the window of `item` at its centre; whether
    // the window took it.
    Q_INVOKABLE bool dropFile(QQuickItem* item, const QString& name, int size);
    // An agent reply that reports the context it used, in tokens.
    Q_INVOKABLE void agentReportsUsage(const QString& sessionId, int contextTokens);

private:
    RouteRecorder m_routes;
    QTemporaryDir m_files;
    QString m_machineId, m_sessionId, m_emptySessionId, m_replySessionId;
};

} // namespace tandry::testing
