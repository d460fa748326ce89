/*
 * Gives test engines network managers that reach only this machine. createRequest sorts each
 * request by scheme and host: loopback and local schemes go to Qt's own handling, and the rest get
 * a reply that fails without touching the network.
 */
#include "loopback_network.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace tandry::testing {

namespace {

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Fails at once, on the next turn of the event loop, as a refused connection does.
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // The error and finished state are set at once, but the signals wait for the event loop so
        // that the caller can connect first. With the reply as context, deleting it early cancels
        // them.
        setError(ConnectionRefusedError, QStringLiteral("Test engines reach no host but this machine"));
        open(QIODevice::ReadOnly);
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(error());
            emit finished();
        });
    }

    // Nothing is in flight, so there is nothing to stop.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class LoopbackOnlyNetwork final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        const QString scheme = request.url().scheme();
        // The prefixes cover https and wss too. Schemes such as file, qrc and data pass through.
        const bool remote = scheme.startsWith(QLatin1String("http")) ||
                            scheme.startsWith(QLatin1String("ws")) || scheme == QLatin1String("ftp");
        if (!remote || isLoopback(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, data);
        // The test gate collects this warning, so a stray request fails the run unless the test
        // ignores the message.
        qWarning("Refused %s: test engines reach no host but this machine",
                 qPrintable(request.url().toDisplayString()));
        // The manager is the parent, so a reply nobody deletes goes with it.
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

LoopbackOnlyNetworkFactory::LoopbackOnlyNetworkFactory(QQmlNetworkAccessManagerFactory* pattern)
    : m_pattern(pattern) {
}

QNetworkAccessManager* LoopbackOnlyNetworkFactory::create(QObject* parent) {
    auto* manager = new LoopbackOnlyNetwork(parent);
    if (m_pattern) {
        // A short-lived manager, made only to read its settings and deleted at the end of this
        // block. Without a pattern, Qt's defaults stay.
        const std::unique_ptr<QNetworkAccessManager> pattern(m_pattern->create(nullptr));
        manager->setTransferTimeout(pattern->transferTimeout());
        manager->setRedirectPolicy(pattern->redirectPolicy());
    }
    return manager;
}

} // namespace tandry::testing
