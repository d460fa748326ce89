#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <QStringList>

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
    Q_INVOKABLE QString storedDraft(const QString& sessionId) const;
    // The agent's activity as the companion reports it.
    Q_INVOKABLE void setThinking(const QString& sessionId, bool thinking);
    Q_INVOKABLE void setAgentState(const QString& sessionId, const QJsonObject& agentState);

private:
    RouteRecorder m_routes;
    QString m_machineId, m_sessionId, m_emptySessionId, m_replySessionId;
};

} // namespace tandry::testing
