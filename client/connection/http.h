#pragma once

#include "connection/limits.h"
#include "connection/tandry_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <coroutine>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace tandry {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool ok() const { return status >= 200 && status <= 299; }
    // The body as JSON of any kind, or nullopt when it is not JSON.
    std::optional<QJsonValue> json() const;
};

// How long a request may go without any progress (nothing sent or received) before it fails with "Network
// request timed out". Every request has such a limit: its own when it sets one (the long calls), else the
// network manager's transfer time-out when that is set (tests shorten it that way), else the ordinary one.
inline constexpr int kHttpTimeoutMs = 30000;
// Calls that wait for an agent's whole answer in one request (the agent relay).
inline constexpr int kLongHttpTimeoutMs = 1920000;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    std::optional<int> timeoutMs; // see kHttpTimeoutMs
    // The owner whose end cancels the request: a request in flight is aborted when it is destroyed, and one
    // started after that fails at once. Unset: the request belongs to no owner.
    std::optional<QPointer<QObject>> scope;
    // The largest body taken; a longer answer fails with AnswerTooLarge.
    qint64 maxAnswerBytes = limits::kRestAnswer;
    // The request holds a secret outside an Authorization header (a signed challenge in its body): like one
    // with that header, it follows a redirect only within its own origin.
    bool credential = false;
};

// An answer refused for its size: the transfer stopped as soon as the body passed the limit.
class AnswerTooLarge : public ClientError {
public:
    explicit AnswerTooLarge(qint64 limit)
        : ClientError(answerTooLargeText(limit)) {}
};

// A credential goes only to its own origin: a redirect to another scheme, host or port is not followed (the
// answer is the redirect itself). Qt's other policies resend every header, the Authorization and key headers
// included, to wherever the peer points.
void keepCredentialsAtOrigin(QNetworkRequest& request);

// Stops the reply once its body passes `limit` bytes (announced or counted as it arrives, before anything is
// read from it); answerTooLarge() then tells the abort apart from any other failure.
void limitAnswerSize(QNetworkReply* reply, qint64 limit);
bool answerTooLarge(const QNetworkReply* reply);

// `co_await replyFinished(reply)` waits for the reply's first "finished" and no other. Qt emits "finished"
// twice for a request with a body that is aborted before it starts (once from the abort, once from its queued
// start); a waiter that stayed connected would resume a coroutine that has long ended.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply)
        : m_reply(reply) {}
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
};
inline ReplyFinished replyFinished(QNetworkReply* reply) {
    return ReplyFinished(reply);
}

// Sends one request and returns the answer whatever its status. Fails with ConnectionError only when no HTTP
// answer came back at all: "Network request timed out" when it went quiet for longer than its time-out,
// "Request cancelled" when its scope ended first. A URL it refuses to send fails with ClientError "Invalid
// request address"; a body over the request's limit with AnswerTooLarge. A request with an Authorization
// header (or marked `credential`) follows redirects only within its origin.
QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* network, HttpRequest request);

// The server address followed by a path, as one URL (the path may carry a query); an invalid URL when a path
// segment is "." or ".." (sending it would reach another resource), which sendHttp refuses to send.
QUrl serverUrl(const QString& serverAddress, const QString& pathAndQuery);

// The path followed by "?" and the parameters, each name and value fully percent-encoded; no "?" when empty.
QString withQuery(const QString& path, const QList<QPair<QString, QString>>& parameters);

// One id as one path segment: every character outside the unreserved set is percent-encoded, "/" included,
// and so is every dot of an id made only of dots ("." and ".." would otherwise climb the path).
QString pathSegment(const QString& id);

} // namespace tandry
