/*
 * Turns product events into JSON and posts them to the configured host without waiting for an
 * answer. Identifying, screen views and custom events all end in send(), the one place that checks
 * the settings and the opt-out, so a new kind of event should go through it too. Every event
 * carries the current distinct id, which is random until identify() replaces it and random again
 * after reset().
 */
#include "frame/analytics.h"

#include "connection/http.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

namespace tandry::frame {

Analytics::Analytics(Config config, QNetworkAccessManager* network, std::function<bool()> optedOut,
                     QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_network(network)
    , m_optedOut(std::move(optedOut))
    , m_distinctId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
}

void Analytics::identify(const QString& anonId) {
    // Without a key and host, the id is left as it was.
    if (!enabled() || anonId.isEmpty())
        return;
    // Set before sending, so the identify event already carries the new id. It is kept even if the
    // user has opted out, because only send() checks that.
    m_distinctId = anonId;
    send(QStringLiteral("$identify"), QJsonObject{{"$set", QJsonObject{{"name", anonId}}}});
}

void Analytics::reset() {
    // A new random id, not an empty one, keeps later events apart from the identity just left.
    m_distinctId = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void Analytics::capture(const QString& event, const QVariantMap& properties) {
    send(event, QJsonObject::fromVariantMap(properties));
}

void Analytics::screen(const QString& routePattern) {
    send(QStringLiteral("$screen"), QJsonObject{{"$screen_name", screenName(routePattern)}});
}

// Parts in parentheses only group routes and are dropped. "/(app)/session/<id>" becomes
// "session/[id]", and "/(app)" alone has nothing left and becomes "index".
QString Analytics::screenName(const QString& routePattern) {
    QStringList parts;
    for (const QString& segment : routePattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment.startsWith(QLatin1Char('(')))
            continue;
        parts << (segment.startsWith(QLatin1Char('<'))
                      ? QLatin1Char('[') + segment.mid(1, segment.size() - 2) + QLatin1Char(']')
                      : segment);
    }
    return parts.isEmpty() ? QStringLiteral("index") : parts.join(QLatin1Char('/'));
}

void Analytics::send(const QString& event, QJsonObject properties) {
    if (!enabled() || !m_network || (m_optedOut && m_optedOut()))
        return;
    // `properties` is this call's own copy. A "$lib" given by the caller is replaced.
    properties.insert("$lib", "tandry-desktop");
    const QJsonObject payload{{"api_key", m_config.key},
                              {"event", event},
                              {"distinct_id", m_distinctId},
                              {"properties", properties},
                              {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    HttpRequest request;
    request.method = "POST";
    request.url = serverUrl(m_config.host, QStringLiteral("/capture/"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    // Emitted before the request starts, so it says nothing about delivery.
    emit sent(payload);
    // Fire and forget: an analytics failure never reaches the user.
    [](QNetworkAccessManager* network, HttpRequest request) -> QCoro::Task<> {
        // The network and request are parameters, not captures: a coroutine keeps its parameters,
        // while captures would die with the temporary lambda during the first wait.
        try {
            co_await sendHttp(network, std::move(request));
        } catch (const std::exception&) {
        }
    }(m_network, std::move(request));
}

} // namespace tandry::frame
