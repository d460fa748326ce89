#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QString>

namespace tandry::testing {

// The running stand-in server: its public address and its loopback control API.
class StandIn {
public:
    StandIn(); // reads TANDRY_STANDIN_INFO; `available()` is false without it

    bool available() const { return !m_url.isEmpty(); }
    // Why the stand-in cannot be reached, and how to run the test so that it can.
    QString missingReason() const;
    QString url() const { return m_url; }
    QNetworkAccessManager* network() { return &m_network; }

    // One control call, waited for on the event loop; the JSON answer (Undefined when the call failed).
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonValue& body = QJsonValue());
    int lastControlStatus() const { return m_lastStatus; }

    struct Account {
        QString id;
        QString token;
        QString secret; // base64url
        QByteArray secretBytes;
        QByteArray contentPublicKey;
    };
    Account createAccount(const QJsonObject& options = {});

private:
    QString m_infoPath;
    QString m_url;
    QString m_control;
    QNetworkAccessManager m_network;
    int m_lastStatus = 0;
};

} // namespace tandry::testing
