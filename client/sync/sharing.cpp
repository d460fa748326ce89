/*
 * Makes the REST requests for share links, members, joining and leaving, and turns unsuccessful
 * answers into exceptions. Each operation builds a path, sends it through call() and passes the
 * answer to raiseUnlessOk() before using the body. Joining and leaving also bring the local
 * session list into line, but only once the server has accepted the request.
 */
#include "sync/sharing.h"

#include "connection/api_socket.h"
#include "connection/http.h"
#include "connection/life_guard.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"

#include <QJsonDocument>
#include <stdexcept>

namespace tandry {

namespace {

// The strings and body are taken by value because a coroutine keeps its parameters in its frame,
// while a caller's temporaries could be gone after the first suspension. `sync` stays a reference.
// The content type is set only when there is a body.
QCoro::Task<HttpResponse> call(Sync& sync, QByteArray method, QString path,
                               std::optional<QJsonObject> body = {}) {
    ApiSocket::RequestOptions options;
    options.method = method;
    if (body) {
        options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        options.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    // Aborted and unwound once the engine is gone (see LifeGuard): callers go on to use `sync`.
    co_return co_await engineRequest(sync, std::move(path), std::move(options));
}

// Raises the answer's own error text when it has one, else `fallback` with the status.
void raiseUnlessOk(const HttpResponse& response, const QString& fallback, bool preferServerText) {
    if (response.ok())
        return;
    // Without a usable "error" string, or when the caller does not want it, the text is built from
    // the fallback: status 500 on a list request gives "Failed to load share links (500)".
    if (preferServerText) {
        const QJsonValue error = response.json().value_or(QJsonValue()).toObject().value("error");
        if (error.isString() && !error.toString().isEmpty())
            throw std::runtime_error(error.toString().toStdString());
    }
    throw std::runtime_error(QString::fromUtf8("%1 (%2)").arg(fallback).arg(response.status).toStdString());
}

// The id goes through pathSegment() so that it stays one segment of the path.
QString sessionPath(const QString& sessionId) {
    return QString::fromUtf8("/v1/sessions/") + pathSegment(sessionId);
}

} // namespace

QCoro::Task<QJsonObject> sessionShareCreate(Sync& sync, QString sessionId, QString role) {
    const QJsonObject body{{"role", role}};
    const HttpResponse response =
        co_await call(sync, "POST", sessionPath(sessionId) + QString::fromUtf8("/shares"), body);
    raiseUnlessOk(response, QString::fromUtf8("Failed to create share link"), true);
    // An answer without a "share" object yields an empty object, not an error.
    co_return response.json().value_or(QJsonValue()).toObject().value("share").toObject();
}

QCoro::Task<QJsonObject> sessionShareList(Sync& sync, QString sessionId) {
    const HttpResponse response =
        co_await call(sync, "GET", sessionPath(sessionId) + QString::fromUtf8("/shares"));
    raiseUnlessOk(response, QString::fromUtf8("Failed to load share links"), false);
    co_return response.json().value_or(QJsonValue()).toObject();
}

QCoro::Task<> sessionShareRevoke(Sync& sync, QString sessionId, QString shareId) {
    const HttpResponse response = co_await call(
        sync, "DELETE", sessionPath(sessionId) + QString::fromUtf8("/shares/") + pathSegment(shareId));
    raiseUnlessOk(response, QString::fromUtf8("Failed to revoke share link"), false);
}

QCoro::Task<> sessionShareRemoveMember(Sync& sync, QString sessionId, QString userId) {
    const HttpResponse response = co_await call(
        sync, "DELETE", sessionPath(sessionId) + QString::fromUtf8("/members/") + pathSegment(userId));
    raiseUnlessOk(response, QString::fromUtf8("Failed to remove member"), false);
}

QCoro::Task<QJsonObject> sessionSharePreview(Sync& sync, QString token) {
    const HttpResponse response =
        co_await call(sync, "GET", QString::fromUtf8("/v1/sessions/join/") + pathSegment(token));
    raiseUnlessOk(response, QString::fromUtf8("Share link is invalid"), true);
    co_return response.json().value_or(QJsonValue()).toObject();
}

QCoro::Task<QJsonObject> sessionShareJoin(Sync& sync, QString token, QString key) {
    // The key from the link is base64url text; one that does not decode is refused just like one
    // of the wrong length.
    auto bytes = decodeBase64Secret(key, Base64Variant::Url);
    if (!bytes || bytes->size() != 32)
        throw std::runtime_error("Invalid session key in link");
    if (!sync.encryption())
        throw std::runtime_error("Not signed in");
    // The server is sent the session key only in the form encrypted for this account.
    const QString wrapped = encodeBase64(sync.encryption()->encryptEncryptionKey(bytes->view()));
    bytes->wipe(); // only its wrapped form goes on, and the call below may take long
    const QJsonObject body{{"token", token}, {"dataEncryptionKey", wrapped}};
    const HttpResponse response = co_await call(sync, "POST", QString::fromUtf8("/v1/sessions/join"), body);
    raiseUnlessOk(response, QString::fromUtf8("Failed to join session"), true);
    // Reached only after a successful join, so the refreshed list can include the new session
    // before the caller continues.
    co_await sync.refreshSessions();
    co_return response.json().value_or(QJsonValue()).toObject();
}

QCoro::Task<> sessionShareLeave(Sync& sync, QString sessionId) {
    const HttpResponse response =
        co_await call(sync, "DELETE", sessionPath(sessionId) + QString::fromUtf8("/leave"));
    raiseUnlessOk(response, QString::fromUtf8("Failed to leave session"), false);
    // A refused request has thrown by now, so the session stays in the local store unless the
    // server let the user leave.
    sync.removeSessionLocally(sessionId);
}

} // namespace tandry
