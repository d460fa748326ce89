#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace tandry::shell {

// Keeps one running Tandry per user: a later launch hands its link (or nothing, to bring the window forward)
// to the running one and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The per-user name of the local socket.
    static QString defaultServerName();

    // True when a running instance took the message; this process should then exit.
    bool forwardToRunning(const QString& message, int timeoutMs = 1000) const;
    // Starts accepting messages from later launches.
    bool listen();

signals:
    void messageReceived(const QString& message);

private:
    QString m_serverName;
    QLocalServer m_server;
};

} // namespace tandry::shell
