/*
 * Sends one HTTP request to the channel's server, carrying the token that storage is asked for on
 * each call, and hands back the answer as sendHttp() gives it.
 */
#include "connection/channel_request.h"

#include "connection/tandry_error.h"
#include "connection/token_storage.h"

namespace tandry {

QCoro::Task<HttpResponse> channelRequest(TokenStorage* tokenStorage, QNetworkAccessManager* network,
                                         QString endpoint, QString path, ChannelRequestOptions options) {
    const auto credentials = co_await tokenStorage->getCredentials();
    // Stops before the network is touched: no request goes out without a token.
    if (!credentials)
        throw ClientError(QStringLiteral("No authentication credentials"));
    HttpRequest request;
    request.method = options.method;
    request.url = serverUrl(endpoint, path);
    request.headers.append({"Authorization", "Bearer " + credentials->token.toUtf8()});
    // A caller's header of the same name replaces ours (set later wins).
    request.headers.append(options.headers);
    request.body = options.body;
    request.scope = options.scope;
    co_return co_await sendHttp(network, request);
}

} // namespace tandry
