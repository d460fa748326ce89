/*
 * Sends the requests that connect and disconnect outside accounts, and turns refusals into
 * exceptions with a text to show. The functions await RestClient::call, first handle the one
 * status they named in its last argument, if they named one, and then look at the body. For
 * connecting and disconnecting, a normal return means that the body said `success`.
 */
#include "connection/services_client.h"

#include "connection/tandry_error.h"
#include "encryption/json.h"

namespace tandry {
namespace {

QString errorOr(const QJsonValue& answer, const QString& fallback) {
    // A body that is not an object converts to an empty one, so it ends at the fallback as well.
    const QJsonValue error = answer.toObject().value(QLatin1String("error"));
    return error.isString() ? error.toString() : fallback;
}

bool succeeded(const QJsonValue& answer) {
    // Only a JSON true counts: a missing field, 1 or "true" reads as false.
    return answer.toObject().value(QLatin1String("success")).toBool() == true;
}

} // namespace

// The credentials, service and token are copied into the coroutine, but the client is held by
// reference and has to outlive the task.
QCoro::Task<> connectService(const RestClient& client, AuthCredentials credentials, QString service,
                             QJsonObject token) {
    // The token goes out as JSON text inside a string, not as a nested object: {"access":"x"}
    // becomes the string "{\"access\":\"x\"}".
    const QJsonObject body{{QStringLiteral("token"), QString::fromUtf8(toJson(token))}};
    const RestAnswer answer = co_await client.call(
        credentials, "POST",
        QStringLiteral("/v1/connect/") + pathSegment(service) + QStringLiteral("/register"), body);
    if (!succeeded(answer.json))
        throw ClientError(QStringLiteral("Failed to connect ") + service + QStringLiteral(" account"));
}

QCoro::Task<> disconnectService(const RestClient& client, AuthCredentials credentials, QString service) {
    const RestAnswer answer = co_await client.call(
        credentials, "DELETE", QStringLiteral("/v1/connect/") + pathSegment(service), std::nullopt, 404);
    // Checked before `success`, since the general failure text below would otherwise hide the
    // server's own reason.
    if (answer.status == 404)
        throw ClientError(errorOr(answer.json, service + QStringLiteral(" account not connected")));
    if (!succeeded(answer.json))
        throw ClientError(QStringLiteral("Failed to disconnect ") + service + QStringLiteral(" account"));
}

QCoro::Task<QJsonObject> getGitHubOAuthParams(const RestClient& client, AuthCredentials credentials,
                                              QString clientKind) {
    const QString path =
        withQuery(QStringLiteral("/v1/connect/github/params"), {{QStringLiteral("client"), clientKind}});
    const RestAnswer answer = co_await client.call(credentials, "GET", path, std::nullopt, 400);
    if (answer.status == 400)
        throw TandryError(errorOr(answer.json, QStringLiteral("GitHub OAuth not configured")), false);
    // No `success` flag is checked here, and a body that is not an object comes back as an empty
    // one.
    co_return answer.json.toObject();
}

QCoro::Task<> disconnectGitHub(const RestClient& client, AuthCredentials credentials) {
    const RestAnswer answer =
        co_await client.call(credentials, "DELETE", QStringLiteral("/v1/connect/github"), std::nullopt, 404);
    if (answer.status == 404)
        throw ClientError(errorOr(answer.json, QStringLiteral("GitHub account not connected")));
    if (!succeeded(answer.json))
        throw ClientError(QStringLiteral("Failed to disconnect GitHub account"));
}

} // namespace tandry
