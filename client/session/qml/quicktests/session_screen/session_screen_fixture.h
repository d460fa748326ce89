#pragma once

#include "sync_harness.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tandry::testing {

// Where the session screen's navigation goes in tests: the routes pushed and the backs taken.
class SessionRoutes : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastRoute MEMBER m_lastRoute NOTIFY changed)
    Q_PROPERTY(int backs MEMBER m_backs NOTIFY changed)
public:
    Q_INVOKABLE void push(const QString& route) {
        m_lastRoute = route;
        emit changed();
    }
    Q_INVOKABLE bool back() {
        ++m_backs;
        emit changed();
        return true;
    }
signals:
    void changed();

private:
    QString m_lastRoute;
    int m_backs = 0;
};

// The application root as the session screen sees it (`client.sync`, `client.storage`, `client.navigator`),
// signed in to the stand-in with a machine and three sessions: a conversation with user and agent messages
// and tool calls whose companion is out of date, an empty one, and one whose agent replies to what it is
// sent.
class SessionScreenFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER m_sessionId CONSTANT)
    Q_PROPERTY(QString emptySessionId MEMBER m_emptySessionId CONSTANT)
    Q_PROPERTY(QString replySessionId MEMBER m_replySessionId CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    SessionScreenFixture();
    ~SessionScreenFixture() override;

    QObject* sync() const;
    QObject* storage() const;
    QObject* navigator() { return &m_routes; }
    bool available() const { return m_ready; }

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
    // A new session of a day's work, loaded into the store: the user's request, the agent's markdown, an Edit
    // with a diff, a Bash call with its output and a call still running; its id (empty on failure).
    Q_INVOKABLE QString makeWorkSession();
    // The next user message to the session is answered with a Bash call of `command` that waits for consent,
    // then "Done: <command>" once allowed or "Stopped." once denied.
    Q_INVOKABLE void scriptPermission(const QString& sessionId, const QString& toolId, const QString& command);
    // The user sends `text` to the session, as from another device.
    Q_INVOKABLE void userSends(const QString& sessionId, const QString& text);
    // The state of the permission of the session's Bash call of `command` in the store ("" while there is none).
    Q_INVOKABLE QString permissionStatus(const QString& sessionId, const QString& command) const;
    Q_INVOKABLE QString storedDraft(const QString& sessionId) const;
    // The agent's activity as the companion reports it.
    Q_INVOKABLE void setThinking(const QString& sessionId, bool thinking);
    Q_INVOKABLE void setAgentState(const QString& sessionId, const QJsonObject& agentState);

private:
    StandIn m_standIn;
    std::unique_ptr<SyncHarness> m_client;
    SessionRoutes m_routes;
    QString m_machineId, m_sessionId, m_emptySessionId, m_replySessionId;
    bool m_ready = false;
};

} // namespace tandry::testing
