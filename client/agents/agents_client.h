#pragma once

#include "agents/agent_transport.h"
#include "agents/secret_store.h"
#include "connection/auth_credentials.h"
#include "rooms/dispatch.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry {
class RoomsStorage;
}

namespace tandry::agents {

// Agents as the program holds them, handed to the screens as `client.agents`: the transport every agent
// message takes, the chat threads (the Rooms thread store), the machines, the device's gateway choices, and
// the OpenClaw gateway token, which lives in the keychain (or its 0600 file) and never in the settings
// document. The token goes only to gateway addresses this device's user typed or approved: an address from
// the server could be anyone's.
class AgentsClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString preferredGatewayMachineId READ preferredGatewayMachineId NOTIFY changed)
    Q_PROPERTY(bool gatewayTokenSet READ gatewayTokenSet NOTIFY changed)
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<std::optional<AuthCredentials>()> credentials;
        RoomsStorage* threads = nullptr;
        std::function<QList<QJsonObject>()> machines; // the account's active machines
        std::function<QString()> preferredMachine;
        std::function<void(const QString&)> setPreferredMachine;
        // The gateway addresses (gatewayIdentity) the user let the token go to, kept on this device.
        std::function<QStringList()> trustedGateways;
        std::function<void(const QStringList&)> setTrustedGateways;
        SecretStore::Options secrets;
        std::function<bool(const QUrl&)> openUrl; // the system browser
        std::function<void()> refreshProfile;
        AgentTransport::Dependencies transport; // limits; network, server and credentials come from above
    };
    explicit AgentsClient(Dependencies dependencies, QObject* parent = nullptr);
    ~AgentsClient() override;

    bool signedIn() const;
    std::optional<AuthCredentials> credentials() const { return m_deps.credentials(); }
    QString preferredGatewayMachineId() const;
    void setPreferredGatewayMachineId(const QString& machineId);
    QList<QJsonObject> machines() const { return m_deps.machines ? m_deps.machines() : QList<QJsonObject>(); }
    RoomsStorage& threads() { return *m_deps.threads; }
    AgentTransport& transport() { return *m_transport; }

    // The OpenClaw gateway token: read once from the keychain, kept in memory, written back as it is typed.
    QString gatewayToken() const { return m_gatewayToken; }
    bool gatewayTokenSet() const { return !m_gatewayToken.isEmpty(); }
    Q_INVOKABLE void setGatewayToken(const QString& token);
    QCoro::Task<> loadGatewayToken();
    // Removes the stored token, keychain entry and file alike (a sign-out); true once neither holds it.
    static QCoro::Task<bool> forgetGatewayToken(SecretStore::Options secrets);

    // The token for a message to `url`: this device's, when the user typed or approved that address; else
    // none.
    QString gatewayTokenFor(const QString& url) const;
    Q_INVOKABLE bool gatewayTrusted(const QString& url) const;
    // The user typed the address (saved it in the gateway form) or approved it for the token.
    void trustGateway(const QString& url);
    // The user chose to send to the address without the token; not asked again while the program runs.
    void withholdGatewayToken(const QString& url);
    // Whether a message to `url` must first ask the user about the token: one is set, the address would be
    // dialled directly, and the user has neither approved nor refused it.
    bool gatewayTokenQuestionNeeded(const QString& url) const;

    // A fresh Claude sign-in flow, owned by `owner` (the screen).
    Q_INVOKABLE QObject* newClaudeConnect(QObject* owner);
    Q_INVOKABLE bool openUrl(const QString& url);
    // The server's own GitHub return address with the code and state the browser brought back.
    Q_INVOKABLE QString githubCallbackUrl(const QString& code, const QString& state) const;

    // The way Rooms reaches agents: the direct attempt to a local gateway first, then the server's relay.
    rooms::AgentSend roomsSender();

signals:
    void changed();

private:
    Dependencies m_deps;
    std::unique_ptr<AgentTransport> m_transport;
    SecretStore m_secrets;
    QCoro::Task<> storeGatewayToken();

    QString m_gatewayToken;
    QStringList m_withheldGateways;
    bool m_gatewayTokenTyped = false;
    bool m_storingGatewayToken = false;
    LifeGuard m_guard;
};

} // namespace tandry::agents
