/*
 * Makes the network managers of a QML engine, setting the transfer time limit and redirect policy
 * before the engine can send a request; the given parent owns each manager.
 */
#include "timednetworkfactory.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace tandry {

TimedNetworkAccessManagerFactory::TimedNetworkAccessManagerFactory(int timeoutMs)
    : m_timeoutMs(timeoutMs) {
}

QNetworkAccessManager* TimedNetworkAccessManagerFactory::create(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    manager->setTransferTimeout(m_timeoutMs);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return manager;
}

} // namespace tandry
