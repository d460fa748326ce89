#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace tandry::testing {

// The network managers of a test engine: requests to loopback go out as the given factory's managers send
// them (their time limit and redirect policy); any other host is refused with an error reply and a warning,
// so that no test depends on, or waits for, the outside world.
class LoopbackOnlyNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    explicit LoopbackOnlyNetworkFactory(QQmlNetworkAccessManagerFactory* pattern);
    QNetworkAccessManager* create(QObject* parent) override;

private:
    QQmlNetworkAccessManagerFactory* const m_pattern;
};

} // namespace tandry::testing
