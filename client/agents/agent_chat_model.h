#pragma once

#include "agents/agents_client.h"
#include "connection/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry::agents {

// The one-to-one chat screen (/agents/chat): the thread's messages, the machine and gateway type from the
// route, sending through the agent transport, and archiving.
class AgentChatModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::agents::AgentsClient* agents READ agents WRITE setAgents NOTIFY changed)
    Q_PROPERTY(QVariantMap routeParams READ routeParams WRITE setRouteParams NOTIFY changed)
    Q_PROPERTY(QString gatewayType READ gatewayType NOTIFY changed)
    Q_PROPERTY(QString machineId READ machineId NOTIFY changed)
    Q_PROPERTY(QString threadId READ threadId NOTIFY changed)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString gatewayUrl READ gatewayUrl NOTIFY changed)
    Q_PROPERTY(bool showOpenClawBanner READ showOpenClawBanner NOTIFY changed)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int kMaxLength = 65536;

    explicit AgentChatModel(QObject* parent = nullptr);
    ~AgentChatModel() override;

    AgentsClient* agents() const { return m_agents; }
    void setAgents(AgentsClient* client);
    QVariantMap routeParams() const { return m_params; }
    void setRouteParams(const QVariantMap& params);
    QString gatewayType() const;
    QString machineId() const;
    QString threadId() const { return m_threadId; }
    QVariantList messages() const { return m_messages; }
    bool sending() const { return m_sending; }
    QString gatewayUrl() const { return m_gatewayUrl; }
    bool showOpenClawBanner() const { return gatewayType() == u"openclaw" && m_gatewayUrl.isEmpty(); }
    int maxLength() const { return kMaxLength; }

    // Whether the text can be sent now (not blank, signed in, nothing on its way).
    Q_INVOKABLE bool canSend(const QString& text) const;
    // Sends the trimmed text; false when nothing was sent (the input keeps it then). A message for an
    // OpenClaw gateway at an address from the server that the user has not approved for the device's token
    // asks first (`gatewayTokenQuestion`) and is sent with the answer.
    Q_INVOKABLE bool send(const QString& text);
    // The answer to `gatewayTokenQuestion`: true sends with the token and remembers the address, false sends
    // without it. True when the message went (the input empties then).
    Q_INVOKABLE bool answerGatewayTokenQuestion(bool sendToken);
    Q_INVOKABLE void archive();

    // The alert text for a failed send: the error, and the gateway hint when it names a missing gateway.
    static QString failureText(const QString& error, const QString& gatewayType, bool securePage = false);

signals:
    void changed();
    void messagesChanged();
    void alertRequested(const QString& title, const QString& message);
    void gatewayTokenQuestion(const QString& url);
    void archived();

private:
    void load();
    QCoro::Task<> loadGatewayUrl();
    QCoro::Task<> run(QString text);
    void append(const QJsonObject& message);

    QPointer<AgentsClient> m_agents;
    QVariantMap m_params;
    QString m_threadId;
    QVariantList m_messages;
    QString m_gatewayUrl;
    QString m_questionedText; // waits for the answer to the token question
    QString m_questionedUrl;
    int m_gatewayLoads = 0;
    bool m_sending = false;
    int m_listener = 0;
    LifeGuard m_guard;
};

} // namespace tandry::agents
