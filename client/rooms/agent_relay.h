#pragma once

#include "connection/auth_credentials.h"
#include "connection/http.h"
#include "connection/life_guard.h"
#include "rooms/dispatch.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tandry::rooms {

// What an agent is doing in one conversation, as the server last heard.
struct AgentActivity {
    QList<QJsonObject> steps;
    bool done = true;
};

// A reply the server kept for the account (the reply inbox).
struct InboxReply {
    QString replyId;
    QString threadId;
    QString agentId;
    QString reply;
    qint64 createdAt = 0; // when the agent answered (ms); 0 when the server did not say
};

// Readers of the relay's answers. They take whatever the server sent and never fail.
AgentResponse decodeAgentChatAnswer(int status, const QByteArray& body);
AgentActivity decodeAgentActivity(int status, const QByteArray& body);
QList<InboxReply> decodeInboxReplies(int status, const QByteArray& body);

// The Tandry server's agent relay: chat calls that wait for the agent's whole turn, the agents' live activity
// and the replies it kept. Every call has a time limit; the relay's end closes the calls still out, and their
// callers unwind without going on.
class AgentRelay {
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<AuthCredentials()> credentials;
        int chatTimeoutMs = 0; // 0: the long agent-turn limit
    };
    explicit AgentRelay(Dependencies dependencies);
    ~AgentRelay();
    AgentRelay(const AgentRelay&) = delete;
    AgentRelay& operator=(const AgentRelay&) = delete;

    // The transport for Rooms dispatch and watchers: POST /v1/agent/chat, one attempt per call (the caller
    // retries with the same request id).
    AgentSend sender();
    QCoro::Task<AgentResponse> chat(AgentRequest request);
    QCoro::Task<AgentActivity> activity(QString sessionId, QString gatewayType, QString machineId);
    // Every kept reply; an empty list on any failure.
    QCoro::Task<QList<InboxReply>> replies();

private:
    HttpRequest request(const QByteArray& method, const QString& path) const;

    Dependencies m_deps;
    LifeGuard m_guard;
    std::unique_ptr<QObject> m_calls = std::make_unique<QObject>(); // the calls' scope: its end aborts them
};

} // namespace tandry::rooms
