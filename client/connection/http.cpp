#include "connection/http.h"

#include "connection/tandry_error.h"
#include "encryption/json.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace tandry {

std::optional<QJsonValue> HttpResponse::json() const {
    return parseJson(body);
}

QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* network, HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(
        request.body ? network->sendCustomRequest(networkRequest, request.method, *request.body)
                     : network->sendCustomRequest(networkRequest, request.method));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ConnectionError(reply->errorString());
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

QUrl serverUrl(const QString& serverAddress, const QString& pathAndQuery) {
    return QUrl(serverAddress + pathAndQuery, QUrl::StrictMode);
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
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace tandry
