#include "connection/http.h"

#include "connection/tandry_error.h"
#include "encryption/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <coroutine>
#include <memory>

namespace tandry {
namespace {

// Set on a reply stopped for its size.
constexpr char kTooLargeProperty[] = "tandryAnswerTooLarge";

bool carriesCredential(const HttpRequest& request) {
    if (request.credential)
        return true;
    return std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
        return header.first.compare("authorization", Qt::CaseInsensitive) == 0;
    });
}

} // namespace

void keepCredentialsAtOrigin(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

void limitAnswerSize(QNetworkReply* reply, qint64 limit) {
    const auto refuse = [reply] {
        if (reply->property(kTooLargeProperty).toBool())
            return;
        reply->setProperty(kTooLargeProperty, true);
        if (reply->isRunning())
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > limit)
            refuse();
    });
    // Every reader here takes the body only once it is whole, so what waits is all that came.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, refuse] {
        if (reply->bytesAvailable() > limit)
            refuse();
    });
}

bool answerTooLarge(const QNetworkReply* reply) {
    return reply->property(kTooLargeProperty).toBool();
}

std::optional<QJsonValue> HttpResponse::json() const {
    return parseJson(body);
}

void ReplyFinished::await_suspend(std::coroutine_handle<> waiter) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [connection, waiter] {
        QObject::disconnect(*connection);
        waiter.resume();
    });
}

bool ReplyFinished::await_ready() const noexcept {
    return m_reply->isFinished();
}

QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* network, HttpRequest request) {
    if (!request.url.isValid())
        throw ClientError(QStringLiteral("Invalid request address"));
    if (request.scope && !*request.scope)
        throw ConnectionError(QStringLiteral("Request cancelled"));
    QNetworkRequest networkRequest(request.url);
    if (carriesCredential(request))
        keepCredentialsAtOrigin(networkRequest);
    else
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
    const int managerTimeout = network->transferTimeout();
    networkRequest.setTransferTimeout(request.timeoutMs    ? *request.timeoutMs
                                      : managerTimeout > 0 ? managerTimeout
                                                           : kHttpTimeoutMs);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Deleted later, not at once: the coroutine resumes inside the reply's own "finished" signal (a timed-out
    // reply is still inside its abort then).
    const auto deleteLater = [](QNetworkReply* finished) {
        finished->deleteLater();
    };
    std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(
        request.body ? network->sendCustomRequest(networkRequest, request.method, *request.body)
                     : network->sendCustomRequest(networkRequest, request.method),
        deleteLater);
    limitAnswerSize(reply.get(), request.maxAnswerBytes);
    auto cancelled = std::make_shared<bool>(false);
    if (request.scope) {
        QNetworkReply* pending = reply.get();
        QObject::connect(request.scope->data(), &QObject::destroyed, pending, [pending, cancelled] {
            *cancelled = true;
            pending->abort();
        });
    }
    co_await replyFinished(reply.get());
    // Checked before the status: a reply cut off after its headers would pass for a whole answer.
    if (*cancelled)
        throw ConnectionError(QStringLiteral("Request cancelled"));
    if (answerTooLarge(reply.get()))
        throw AnswerTooLarge(request.maxAnswerBytes);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Only the transfer time-out aborts a reply otherwise.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw ConnectionError(QStringLiteral("Network request timed out"));
        throw ConnectionError(reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

QUrl serverUrl(const QString& serverAddress, const QString& pathAndQuery) {
    QUrl url(serverAddress + pathAndQuery, QUrl::StrictMode);
    // QUrl decodes "%2E" back into ".", so an id made of dots would still climb the path: refuse the URL.
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QUrl();
    }
    return url;
}

QString withQuery(const QString& path, const QList<QPair<QString, QString>>& parameters) {
    QString out = path;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        out += QLatin1Char(i == 0 ? '?' : '&');
        out += QString::fromLatin1(QUrl::toPercentEncoding(parameters.at(i).first)) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(parameters.at(i).second));
    }
    return out;
}

QString pathSegment(const QString& id) {
    // "." and ".." would climb the path rather than name one item, so their dots are encoded too.
    const bool onlyDots = !id.isEmpty() && id.count(QLatin1Char('.')) == id.size();
    return QString::fromLatin1(onlyDots ? QUrl::toPercentEncoding(id, {}, ".") : QUrl::toPercentEncoding(id));
}

} // namespace tandry
