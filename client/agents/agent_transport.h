#pragma once

#include "agents/openclaw_client.h"
#include "agents/openclaw_protocol.h"
#include "connection/auth_credentials.h"
#include "connection/life_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry::agents {

// A caller's way to stop a send that is on its way.
class AbortController : public QObject {
    Q_OBJECT
public:
    bool aborted() const { return m_aborted; }
    void abort() {
        if (!m_aborted) {
            m_aborted = true;
            emit abortRequested();
        }
    }
signals:
    void abortRequested();

private:
    bool m_aborted = false;
};

struct SendOptions {
    QString message;
    std::optional<QJsonArray> toolResults; // sent instead of the message when present
    QString gatewayUrl;
    QString gatewayType; // "tui" or "openclaw"; empty: not sent
    QString openclawGatewayToken;
    QString machineId;
    QJsonObject notify; // {name, threadId, label, agentId}; sent when it has a name
    QString requestId;  // the same for every retry of one Rooms request, so the server runs the turn once
    std::shared_ptr<AbortController> abort; // "Network request aborted" once it is aborted
};

// The answer of a send. `error` empty: `reply` (may be null), `replyId` and `toolCalls` as the server gave
// them. With an error, `reply` still holds what a gateway streamed before it stopped answering.
struct AgentChatResult {
    QString error;
    std::optional<QString> reply;
    QString replyId;
    QJsonArray toolCalls;
    bool direct = false; // answered by the local gateway

    bool ok() const { return error.isEmpty(); }
};

struct AgentActivity {
    QJsonArray steps;
    bool done = true;
};

struct LinkPreview {
    QJsonObject fields; // title, description, image, siteName (each optional)
};

// Limits of the direct HTTP call to a gateway: until its request is sent, failing means nothing arrived.
struct GatewayLimits {
    int connectTimeoutMs = 10000;
    int replyTimeoutMs = 1920000; // a whole agent turn, like the server's
};

// Decoders of the answers of the server and of a local gateway (tested alone): they take whatever came and
// never fail.
AgentChatResult decodeAgentChat(int status, const QByteArray& body);
AgentActivity decodeAgentActivityAnswer(int status, const QByteArray& body);
// A local gateway's successful answer: its `reply` when that is text.
std::optional<QString> decodeGatewayReply(const QByteArray& body);
std::optional<QString> decodeGatewayUrl(int status, const QByteArray& body);
QString gatewaySaveError(int status, const QByteArray& body); // "" on success
// The chat screen's hint rule: whether an error names a gateway that is not set up.
bool mentionsMissingGateway(const QString& error);

// Every message to an agent goes out here: to a gateway on this computer or the user's network when one is
// set and answers, else through the server's relay. The gateway is left for the server only when nothing of
// the message can have reached it, so that an agent never gets one message twice.
class AgentTransport {
public:
    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        std::function<AuthCredentials()> credentials;
        int chatTimeoutMs = 1920000;
        int previewTimeoutMs = 9000;
        GatewayLimits gateway;
        OpenClawLimits openClaw;
        bool securePage = false; // never for this program; the https rule is kept for tests
    };
    explicit AgentTransport(Dependencies dependencies);
    ~AgentTransport();
    AgentTransport(const AgentTransport&) = delete;
    AgentTransport& operator=(const AgentTransport&) = delete;

    QCoro::Task<AgentChatResult> sendAgentMessage(SendOptions options);
    // The server's relay alone (the step after a direct attempt).
    QCoro::Task<AgentChatResult> sendThroughServer(SendOptions options);
    QCoro::Task<DirectOutcome> sendAgentMessageToGateway(QString url, QString message);

    QCoro::Task<AgentActivity>
    getAgentActivity(QString sessionId, QString gatewayType = QStringLiteral("tui"), QString machineId = {});
    QCoro::Task<std::optional<QJsonObject>> getLinkPreview(QString url);
    QCoro::Task<std::optional<QString>> getAgentGatewayUrl(QString machineId,
                                                           QString type = QStringLiteral("tui"));
    // Empty on success, else the error text.
    QCoro::Task<QString> setAgentGatewayUrl(QString machineId, QString url,
                                            QString type = QStringLiteral("tui"));

private:
    Dependencies m_deps;
    LifeGuard m_guard;
    std::unique_ptr<QObject> m_calls = std::make_unique<QObject>();
    QHash<QString, std::optional<QJsonObject>> m_previews;
};

} // namespace tandry::agents
