#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QNetworkAccessManager;

namespace tandry::frame {

// Product events for a PostHog-compatible service. Nothing leaves the machine unless both an analytics key
// and a host are configured, and nothing is sent while the user has opted out (read before every event).
class Analytics : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString key;  // the build's analytics key; empty: no analytics
        QString host; // e.g. "https://eu.i.posthog.com"; empty: no analytics
    };

    Analytics(Config config, QNetworkAccessManager* network, std::function<bool()> optedOut = {},
              QObject* parent = nullptr);

    bool enabled() const { return !m_config.key.isEmpty() && !m_config.host.isEmpty(); }

    void identify(const QString& anonId);
    void reset(); // on logout: forget the identity
    Q_INVOKABLE void capture(const QString& event, const QVariantMap& properties = {});
    Q_INVOKABLE void screen(const QString& routePattern);

    // The screen name of a route pattern: its segments joined by "/", dynamic ones as "[name]"; "index" for
    // "/".
    static QString screenName(const QString& routePattern);

signals:
    void sent(const QJsonObject& payload); // every event handed to the network

private:
    void send(const QString& event, QJsonObject properties);

    Config m_config;
    QNetworkAccessManager* m_network;
    std::function<bool()> m_optedOut;
    QString m_distinctId;
};

} // namespace tandry::frame
