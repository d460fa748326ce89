/*
 * Listens on a loopback port, gathers the bytes of each connection until a whole request is there,
 * then records it and either answers it or keeps the socket for later. The state of a connection
 * lives in dynamic properties of its socket: the bytes so far, whether its request was taken and
 * whether it was answered. One request is served per connection.
 */
#include "support/rest_peer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace tandry::testing {

RestPeer::RestPeer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, which endpoint() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        }
    });
}

QString RestPeer::endpoint() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

int RestPeer::held() const {
    int count = 0;
    for (const auto& socket : m_held)
        count += socket ? 1 : 0;
    return count;
}

void RestPeer::release(Answer answer) {
    // The list is emptied before the first write, so a request held from then on waits for the
    // next release.
    for (const auto& socket : std::exchange(m_held, {})) {
        if (socket)
            write(socket, answer);
    }
}

void RestPeer::write(QTcpSocket* socket, const Answer& answer) {
    // Set before the close, so that the disconnect handler does not count an answered request as
    // dropped.
    socket->setProperty("answered", true);
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                  " Peer\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
}

void RestPeer::onReadable(QTcpSocket* socket) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0 || socket->property("seen").toBool())
        return;
    Request request;
    qsizetype length = 0;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The header name with its colon is 15 characters long; trimming also removes the carriage
        // return that splitting at the line feed leaves.
        if (lines.at(i).toLower().startsWith("content-length:"))
            length = lines.at(i).mid(15).trimmed().toLongLong();
    }
    // With the blank line found at 100 and a length of 20, this waits for 124 bytes. Until then
    // nothing is marked as seen, so the next read parses the whole buffer again.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("seen", true);
    if (request.target.contains("transport=websocket"))
        return; // the channel never opens here
    m_requests.append(request);
    const std::optional<Answer> answer = m_handler ? m_handler(request) : std::optional(Answer{});
    if (answer)
        write(socket, *answer);
    else {
        m_held.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, target = request.target] {
            if (!socket->property("answered").toBool())
                m_dropped.append(target);
        });
    }
}

} // namespace tandry::testing
