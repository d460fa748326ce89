/*
 * Maps the artifact operations to REST calls. Where one HTTP status has a meaning of its own, the
 * operation names it in the call, gets it back as an answer and turns it into a ClientError. The
 * client is taken by reference and must outlive the task, while credentials, ids and bodies are
 * copied into it.
 */
#include "connection/artifacts_client.h"

#include "connection/tandry_error.h"

namespace tandry {
namespace {
const QString kNotFound = QStringLiteral("Artifact not found");

// The id has to stay one segment of the path, so it goes through pathSegment instead of being
// appended raw.
QString artifactPath(const QString& id) {
    return QStringLiteral("/v1/artifacts/") + pathSegment(id);
}
} // namespace

QCoro::Task<QJsonArray> fetchArtifacts(const RestClient& client, AuthCredentials credentials) {
    // An answer that is not a JSON array gives an empty list, not an error.
    const RestAnswer answer = co_await client.call(credentials, "GET", QStringLiteral("/v1/artifacts"));
    co_return answer.json.toArray();
}

QCoro::Task<QJsonObject> fetchArtifact(const RestClient& client, AuthCredentials credentials, QString id) {
    const RestAnswer answer = co_await client.call(credentials, "GET", artifactPath(id), std::nullopt, 404);
    if (answer.status == 404)
        throw ClientError(kNotFound);
    co_return answer.json.toObject();
}

QCoro::Task<QJsonObject> createArtifact(const RestClient& client, AuthCredentials credentials,
                                        QJsonObject body) {
    const RestAnswer answer =
        co_await client.call(credentials, "POST", QStringLiteral("/v1/artifacts"), body, 409);
    if (answer.status == 409)
        throw ClientError(QStringLiteral("Artifact ID already exists"));
    co_return answer.json.toObject();
}

QCoro::Task<QJsonObject> updateArtifact(const RestClient& client, AuthCredentials credentials, QString id,
                                        QJsonObject body) {
    // Only 404 throws; a version conflict comes back inside the returned object, so the caller has
    // to look at it.
    const RestAnswer answer = co_await client.call(credentials, "POST", artifactPath(id), body, 404);
    if (answer.status == 404)
        throw ClientError(kNotFound);
    co_return answer.json.toObject();
}

QCoro::Task<> deleteArtifact(const RestClient& client, AuthCredentials credentials, QString id) {
    // The answer's body is not used: finishing without an exception is the success.
    const RestAnswer answer =
        co_await client.call(credentials, "DELETE", artifactPath(id), std::nullopt, 404);
    if (answer.status == 404)
        throw ClientError(kNotFound);
}

} // namespace tandry
