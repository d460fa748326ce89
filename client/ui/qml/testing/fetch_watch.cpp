/*
 * Answers HTTP requests on loopback and records their paths. Asking for an address starts the
 * server; each connection then gathers its bytes in m_pending until the headers are complete, gets
 * one picture and is closed.
 */
#include "fetch_watch.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

namespace tandry::testing {

FetchWatch::FetchWatch(QObject* parent)
    : QObject(parent) {
}

// Listens from the first address asked for: the tests' setup object is made before the application, and a
// server needs the application's event loop.
void FetchWatch::listen() {
    if (m_server.isListening())
        return;
    // The picture is encoded once, and every answer sends the same bytes.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer(&m_picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Port 0 lets the system pick a free one, which url reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Also drops a request whose client left before completing it.
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString FetchWatch::url(const QString& name) {
    listen();
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
}

QString FetchWatch::markup(const QString& label) {
    // The label "a" gives the paths "/a.png" and "/a-link", so a recorded path tells which markup
    // was followed.
    return QStringLiteral("<img src=\"%1\"><a href=\"%2\">%3</a>")
        .arg(url(label + QStringLiteral(".png")), url(label + QStringLiteral("-link")), label);
}

void FetchWatch::clear() {
    m_paths.clear();
    emit pathsChanged();
}

void FetchWatch::read(QTcpSocket* socket) {
    // A request may arrive in pieces, so they are joined until the blank line that ends the
    // headers. The reference points into the hash and must not be used after the remove below.
    QByteArray& request = m_pending[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // A first line without a second word records an empty path.
    m_paths << QString::fromUtf8(words.value(1));
    m_pending.remove(socket);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                  QByteArray::number(m_picture.size()) + "\r\nConnection: close\r\n\r\n" + m_picture);
    // Closes only after the written answer has gone out.
    socket->disconnectFromHost();
    emit pathsChanged();
}

} // namespace tandry::testing
