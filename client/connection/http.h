#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool ok() const { return status >= 200 && status <= 299; }
    // The body as JSON of any kind, or nullopt when it is not JSON.
    std::optional<QJsonValue> json() const;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
};

// Sends one request and returns the answer whatever its status; fails (ConnectionError) only when no HTTP
// answer came back at all.
QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* network, HttpRequest request);

// The server address followed by a path, as one URL (the path may carry a query).
QUrl serverUrl(const QString& serverAddress, const QString& pathAndQuery);

// The path followed by "?" and the parameters, each name and value fully percent-encoded; no "?" when empty.
QString withQuery(const QString& path, const QList<QPair<QString, QString>>& parameters);

// One id as one path segment: every character outside the unreserved set is percent-encoded, "/" included.
QString pathSegment(const QString& id);

} // namespace tandry
