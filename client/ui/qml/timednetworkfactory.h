#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace tandry {

// The network managers of a QML engine (remote images in markdown, avatars) under the client's time-out
// policy: a transfer that makes no progress for the time limit fails, as every other request of the client
// does, instead of waiting for ever; redirects never go from https to http. The engine asks from its loader
// threads, so create() keeps no state.
class TimedNetworkAccessManagerFactory final : public QQmlNetworkAccessManagerFactory {
public:
    explicit TimedNetworkAccessManagerFactory(int timeoutMs);
    QNetworkAccessManager* create(QObject* parent) override;

    int timeoutMs() const { return m_timeoutMs; }

private:
    const int m_timeoutMs;
};

} // namespace tandry
