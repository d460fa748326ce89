/*
 * Gives the client one object for everything it exchanges with its server. Calls about the link
 * pass straight to the transport owned here, remote calls are first sealed with a session or
 * machine key, and HTTP requests reuse the configured endpoint. initialize has to come first: it
 * sets the configuration and the keys that request and the remote calls depend on. The coroutines
 * take their arguments by value, so these live on in the coroutine frame while a call waits.
 */
#include "connection/api_socket.h"

#include "connection/tandry_error.h"

#include <QJsonObject>

namespace tandry {

// m_deps is declared before m_transport and so is filled first, which lets the transport be built
// from it. The token storage and network stay here, for request.
ApiSocket::ApiSocket(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_transport(std::make_unique<ChannelTransport>(
          ChannelTransport::Dependencies{m_deps.log, m_deps.scheduler, m_deps.random})) {
}

ApiSocket::~ApiSocket() = default;

QUrl ApiSocket::channelUrl(const QString& endpoint) {
    return ChannelTransport::channelUrl(endpoint);
}

void ApiSocket::initialize(ApiSocketConfig config, const Encryption* encryption) {
    initialize(std::move(config), std::make_shared<EncryptionRemoteCallKeys>(encryption));
}

void ApiSocket::initialize(ApiSocketConfig config, std::shared_ptr<RemoteCallKeys> keys) {
    // The copy is kept for request, and must be taken before the original is moved into the
    // transport. Keys and configuration are both in place before connecting, so whatever runs on
    // connection already finds them.
    m_config = config;
    m_keys = std::move(keys);
    m_transport->configure(std::move(config));
    m_transport->connect();
}

void ApiSocket::connect() {
    m_transport->connect();
}

void ApiSocket::reconnectNow() {
    m_transport->reconnectNow();
}

SocketStatus ApiSocket::status() const {
    return m_transport->status();
}

ChannelFailure ApiSocket::failure() const {
    return m_transport->failure();
}

ApiSocket::Unsubscribe ApiSocket::onStatusChange(std::function<void(SocketStatus)> listener) {
    return m_transport->onStatusChange(std::move(listener));
}

ApiSocket::Unsubscribe ApiSocket::onReconnected(std::function<void()> listener) {
    return m_transport->onReconnected(std::move(listener));
}

ApiSocket::Unsubscribe ApiSocket::onMessage(const QString& event,
                                            std::function<void(const QJsonValue&)> handler) {
    return m_transport->onMessage(event, std::move(handler));
}

bool ApiSocket::send(const QString& event, const QJsonValue& data, std::function<void()> undelivered) {
    return m_transport->send(event, data, std::move(undelivered));
}

QCoro::Task<QJsonValue> ApiSocket::emitWithAck(QString event, QJsonValue data, int answerLimitMs) {
    co_return co_await m_transport->emitWithAck(std::move(event), std::move(data), answerLimitMs);
}

QCoro::Task<QJsonValue> ApiSocket::sessionRPC(QString sessionId, QString method, QJsonValue params,
                                              int answerLimitMs) {
    // Having no key source at all and having no key for this session end in the same error, before
    // anything is sent.
    std::optional<RawSealer> sealer = m_keys ? m_keys->sessionSealer(sessionId) : std::nullopt;
    if (!sealer)
        throw ClientError(QStringLiteral("Session encryption not found for ") + sessionId);
    // The sealer moves into the frame of remoteCall, so the call keeps its key even if the key
    // source is replaced meanwhile.
    co_return co_await remoteCall(sessionId, std::move(*sealer), std::move(method), std::move(params),
                                  answerLimitMs);
}

QCoro::Task<QJsonValue> ApiSocket::machineRPC(QString machineId, QString method, QJsonValue params,
                                              int answerLimitMs) {
    // Same path as sessionRPC, but the key and the target are looked up by machine id.
    std::optional<RawSealer> sealer = m_keys ? m_keys->machineSealer(machineId) : std::nullopt;
    if (!sealer)
        throw ClientError(QStringLiteral("Machine encryption not found for ") + machineId);
    co_return co_await remoteCall(machineId, std::move(*sealer), std::move(method), std::move(params),
                                  answerLimitMs);
}

QCoro::Task<QJsonValue> ApiSocket::remoteCall(QString targetId, RawSealer sealer, QString method,
                                              QJsonValue params, int answerLimitMs) {
    // This asks whether the channel was started, not whether the link is up: during an outage the
    // call goes on to the transport, which holds it under its own time limit.
    if (!m_transport->isStarted())
        throw ConnectionError(QStringLiteral("Socket not connected"));
    // The same sealer seals the method's parameters here and opens the answer below, so both
    // directions use one key.
    const QJsonObject envelope = sealRemoteCall(sealer, targetId, method, params);
    const QJsonValue answer =
        co_await m_transport->emitWithAck(QStringLiteral("rpc-call"), envelope, answerLimitMs);
    // Only the sealer, a copy of this call's own, is used once the answer is in: the channel may have ended.
    co_return openRemoteCallAnswer(sealer, answer);
}

QCoro::Task<HttpResponse> ApiSocket::request(QString path, RequestOptions options) {
    // Set by initialize only; without it there is no endpoint to send the request to.
    if (!m_config)
        throw ConnectionError(QStringLiteral("SyncSocket not initialized"));
    // Nothing of the channel is touched once the request is out: it may end meanwhile.
    co_return co_await channelRequest(m_deps.tokenStorage, m_deps.network, m_config->endpoint,
                                      std::move(path), std::move(options));
}

} // namespace tandry
