#include "sync/engine_requests.h"

#include "connection/api_socket.h"
#include "sync/sync.h"

#include <QJsonDocument>

namespace tandry {

QCoro::Task<HttpResponse> engineGet(Sync& sync, QString path) {
    const auto life = sync.lifetime();
    co_return co_await whileAlive(life, sync.socket().request(path, ApiSocket::RequestOptions()));
}

QCoro::Task<HttpResponse> engineSend(Sync& sync, QByteArray method, QString path, QJsonObject body) {
    ApiSocket::RequestOptions options;
    options.method = method;
    options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    options.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const auto life = sync.lifetime();
    co_return co_await whileAlive(life, sync.socket().request(path, options));
}

} // namespace tandry
