#include "native/single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include <unistd.h>

namespace tandry::shell {

namespace {
constexpr qsizetype maxMessageBytes = 4096;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxMessageBytes)
                        socket->abort();
                    return;
                }
                const QString message = QString::fromUtf8(socket->readLine(maxMessageBytes)).trimmed();
                socket->disconnectFromServer();
                emit messageReceived(message);
            });
        }
    });
}

QString SingleInstance::defaultServerName() {
    const QByteArray group = QByteArrayLiteral(TANDRY_APP_GROUP);
    const QByteArray digest = QCryptographicHash::hash(group, QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("tandry-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

bool SingleInstance::forwardToRunning(const QString& message, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.toUtf8() + '\n');
    socket.waitForBytesWritten(timeoutMs);
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (m_server.listen(m_serverName))
        return true;
    // A socket left by a crashed instance: nobody answers on it, so it can be replaced.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

} // namespace tandry::shell
