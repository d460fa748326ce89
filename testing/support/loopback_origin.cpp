/*
 * Serves scripted HTTP over a loopback port, handling one request per connection. Qt signals drive
 * everything: a new connection installs a read handler, which gathers bytes until a request is
 * complete, records it, answers and closes. The test must therefore let the event loop run before
 * requests() can fill.
 */
#include "loopback_origin.h"

#include <QTcpSocket>

namespace tandry::testing {

LoopbackOrigin::LoopbackOrigin(QList<QByteArray> answers)
    : m_answers(answers.isEmpty() ? QList<QByteArray>{ok("{}")} : std::move(answers)) {
    // Port 0 lets the system choose a free port, which url() reads back, so several origins can
    // coexist.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // One readyRead may carry only part of a request, so the bytes so far stay on the
                // socket as a property.
                const QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
                socket->setProperty("received", buffer);
                const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
                // Splitting at '\n' leaves a '\r' on the line; trimming keeps it out of the last
                // word.
                const QList<QByteArray> first = lines.first().trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                               lines.at(i).mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                // The 4 is the blank-line separator: with headEnd 50 and length 10, parsing waits
                // for 64 bytes.
                if (buffer.size() < headEnd + 4 + length)
                    return;
                request.body = buffer.mid(headEnd + 4, length);
                socket->setProperty("received", QByteArray());
                m_requests.append(request);
                // The request is already appended, so the count starts at 1: with two answers,
                // requests 1, 2 and 3 get indexes 0, 1 and 1.
                socket->write(m_answer ? m_answer(request)
                                       : m_answers.value(std::min(m_requests.size(), m_answers.size()) - 1));
                // Closes only after the pending answer bytes are written.
                socket->disconnectFromHost();
            });
        }
    });
}

QString LoopbackOrigin::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

QByteArray LoopbackOrigin::ok(const QByteArray& body, const QByteArray& type) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray LoopbackOrigin::redirect(int status, const QString& location) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location.toUtf8() +
           "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

} // namespace tandry::testing
