/*
 * Sends REST calls through the engine's socket: engineGet() and engineSend() only fill in the
 * options, and engineRequest() ties the call to the engine's lifetime while it is awaited.
 */
#include "sync/engine_requests.h"

#include "connection/api_socket.h"
#include "sync/sync.h"

#include <QJsonDocument>

namespace tandry {

QCoro::Task<HttpResponse> engineRequest(Sync& sync, QString path, ChannelRequestOptions options) {
    // Replaces a scope already set in the options, so the engine's call scope applies to whatever
    // a caller passes.
    options.scope = QPointer<QObject>(sync.callScope());
    const auto life = sync.lifetime();
    co_return co_await whileAlive(life, sync.socket().request(std::move(path), std::move(options)));
}

QCoro::Task<HttpResponse> engineGet(Sync& sync, QString path) {
    return engineRequest(sync, std::move(path), ChannelRequestOptions());
}

QCoro::Task<HttpResponse> engineSend(Sync& sync, QByteArray method, QString path, QJsonObject body) {
    ChannelRequestOptions options;
    options.method = method;
    options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    options.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return engineRequest(sync, std::move(path), std::move(options));
}

} // namespace tandry
