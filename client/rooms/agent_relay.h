#pragma once

#include "connection/auth_credentials.h"
#include "connection/life_guard.h"
#include "rooms/dispatch.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

#include <functional>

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
};

// Readers of the relay's answers. They take whatever the server sent and never fail.
AgentResponse decodeAgentChatAnswer(int status, const QByteArray& body);
AgentActivity decodeAgentActivity(int status, const QByteArray& body);
QList<InboxReply> decodeInboxReplies(int status, const QByteArray& body);

// The Tandry server's agent relay: chat calls that wait for the agent's whole turn, the agents' live activity
// and the replies it kept. Every call has a time limit; answers to a relay that is gone are dropped.
class AgentRelay {
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<AuthCredentials()> credentials;
        int chatTimeoutMs = 0; // 0: the long agent-turn limit
    };
    explicit AgentRelay(Dependencies dependencies);

    // The transport for Rooms dispatch and watchers: POST /v1/agent/chat, one attempt per call (the caller
    // retries with the same request id).
    AgentSend sender();
    QCoro::Task<AgentResponse> chat(AgentRequest request);
    QCoro::Task<AgentActivity> activity(QString sessionId, QString gatewayType, QString machineId);
    // Every kept reply; an empty list on any failure.
    QCoro::Task<QList<InboxReply>> replies();

private:
    Dependencies m_deps;
    LifeGuard m_guard;
};

} // namespace tandry::rooms
