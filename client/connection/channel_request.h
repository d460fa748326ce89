#pragma once

#include "connection/http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class TokenStorage;

struct ChannelRequestOptions {
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers; // a header named here replaces the one set by default
    std::optional<QByteArray> body;
    // Whose end aborts the call in flight (see HttpRequest::scope); unset: the call outlives nothing.
    std::optional<QPointer<QObject>> scope;
};

// The channel's authorised fetch: `path` on the channel's server with the stored credentials' bearer token.
// Fails with "No authentication credentials" when none are stored, else as sendHttp does.
QCoro::Task<HttpResponse> channelRequest(TokenStorage* tokenStorage, QNetworkAccessManager* network,
                                         QString endpoint, QString path, ChannelRequestOptions options);

} // namespace tandry
