#pragma once

#include "connection/channel_request.h"
#include "connection/channel_transport.h"
#include "connection/http.h"
#include "connection/remote_call_sealing.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class Encryption;
class Log;
class TokenStorage;

// The client's one realtime channel: its link (ChannelTransport: Socket.IO 5 over Engine.IO 4 on a WebSocket,
// with reconnection, a send buffer while the link is down, acknowledgements), sealed remote calls over it
// (their sealing in remote_call_sealing.h), and an authorised fetch on the same server (channel_request.h).
class ApiSocket : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        TokenStorage* tokenStorage = nullptr;
        QNetworkAccessManager* network = nullptr;
        Log* log = nullptr;
        Scheduler* scheduler = nullptr; // default: real timers
        std::function<double()> random; // default: the system's generator
    };

    using Unsubscribe = std::function<void()>;

    explicit ApiSocket(Dependencies dependencies, QObject* parent = nullptr);
    ~ApiSocket() override;

    // `encryption` (the account's root, owned by the caller) supplies the session and machine keys.
    void initialize(ApiSocketConfig config, const Encryption* encryption);
    void initialize(ApiSocketConfig config, std::shared_ptr<RemoteCallKeys> keys);
    void connect();
    // While the link is down and waiting to try again: tries now.
    Q_INVOKABLE void reconnectNow();

    SocketStatus status() const;
    ChannelFailure failure() const;

    Unsubscribe onStatusChange(std::function<void(SocketStatus)> listener);
    Unsubscribe onReconnected(std::function<void()> listener);
    Unsubscribe onMessage(const QString& event, std::function<void(const QJsonValue&)> handler);

    // Emits without acknowledgement (kept while the link is down). False when the packet cannot go: it is
    // larger than the server accepts (it would close the link). A packet kept while the link is down can
    // still be lost later (the new connection accepts less): then `undelivered` is called, once, on the event
    // loop.
    bool send(const QString& event, const QJsonValue& data, std::function<void()> undelivered = {});
    // Waits for the acknowledgement. A call made or kept while the link is down waits for it at most the
    // usual network time limit, then fails with "Socket not connected" without having been sent. Once sent,
    // it waits for its answer at most `answerLimitMs` (0: the usual network time limit), then fails with
    // "Network request timed out".
    QCoro::Task<QJsonValue> emitWithAck(QString event, QJsonValue data, int answerLimitMs = 0);
    QCoro::Task<QJsonValue> sessionRPC(QString sessionId, QString method, QJsonValue params,
                                       int answerLimitMs = 0);
    QCoro::Task<QJsonValue> machineRPC(QString machineId, QString method, QJsonValue params,
                                       int answerLimitMs = 0);

    using RequestOptions = ChannelRequestOptions;
    QCoro::Task<HttpResponse> request(QString path, RequestOptions options);

    // The URL the channel opens for a server address.
    static QUrl channelUrl(const QString& endpoint);

private:
    QCoro::Task<QJsonValue> remoteCall(QString targetId, RawSealer sealer, QString method, QJsonValue params,
                                       int answerLimitMs);

    Dependencies m_deps;
    std::unique_ptr<ChannelTransport> m_transport;
    std::optional<ApiSocketConfig> m_config;
    std::shared_ptr<RemoteCallKeys> m_keys;
};

} // namespace tandry
