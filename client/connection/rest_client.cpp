/*
 * Builds an authorized JSON request once, then runs it as an attempt, either directly or through
 * the backoff. Failures inside an attempt are thrown, which is how the backoff learns that it
 * should try again.
 */
#include "connection/rest_client.h"

#include "connection/tandry_error.h"
#include "encryption/json.h"

namespace tandry {

RestClient::RestClient(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
}

QCoro::Task<RestAnswer> RestClient::call(AuthCredentials credentials, const char* method,
                                         QString pathAndQuery, std::optional<QJsonValue> body,
                                         int namedStatus) const {
    HttpRequest request;
    request.method = method;
    request.headers = {{"Authorization", "Bearer " + credentials.token.toUtf8()},
                       {"Content-Type", "application/json"}};
    if (body)
        request.body = toJson(*body);
    if (m_deps.scope)
        request.scope = QPointer<QObject>(m_deps.scope);
    QNetworkAccessManager* network = m_deps.network;
    const auto address = m_deps.serverUrl;
    // Named first: gcc 12 destroys a closure temporary twice when it is an argument inside a co_await.
    const auto attempt = [=]() -> QCoro::Task<RestAnswer> {
        HttpRequest attempt = request;
        // The address is asked for inside the attempt, so a retry follows a changed server. The
        // namespace is spelled out because the member serverUrl() would hide the function.
        attempt.url = tandry::serverUrl(address(), pathAndQuery);
        const HttpResponse response = co_await sendHttp(network, attempt);
        // 0 means that no status is named.
        const bool named = namedStatus != 0 && response.status == namedStatus;
        if (!response.ok() && !named)
            throw ClientError(QStringLiteral("Unexpected status %1").arg(response.status));
        const auto json = response.json();
        // An empty 2xx body passes as Undefined, and so does a named status whose body is not
        // JSON.
        if (response.ok() && !json && !response.body.isEmpty())
            throw ClientError(QStringLiteral("The answer is not JSON"));
        co_return RestAnswer{response.status, json.value_or(QJsonValue(QJsonValue::Undefined))};
    };
    if (!m_deps.retry)
        co_return co_await attempt();
    co_return co_await m_deps.backoff(attempt);
}

} // namespace tandry
