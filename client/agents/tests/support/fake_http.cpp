/*
 * Collects the bytes of a connection until one whole request is in, records it and passes the
 * socket to serve(), which picks the answer by the number of requests recorded so far; the request
 * must therefore be appended first. It all runs on signals, so the test has to keep its event loop
 * turning.
 */
#include "support/fake_http.h"

#include <QHash>
#include <QTcpSocket>

namespace tandry::agents::testing {

FakeHttp::FakeHttp(QList<Step> steps, QObject* parent)
    : QObject(parent)
    , m_steps(std::move(steps)) {
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A request may arrive in pieces, so the buffer lives as long as its socket.
            auto* buffer = new QByteArray;
            connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QByteArray head = buffer->left(headEnd);
                qsizetype length = 0;
                // Splitting at '\n' leaves a '\r' that trimmed() removes; 15 is the length of
                // "content-length:".
                for (const QByteArray& line : head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (buffer->size() < headEnd + 4 + length)
                    return;
                const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
                m_requests.append({first.value(0), first.value(1), buffer->mid(headEnd + 4, length)});
                buffer->clear();
                socket->setProperty("served", true);
                serve(socket);
            });
        }
    });
}

QString FakeHttp::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

quint16 FakeHttp::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeHttp::serve(QTcpSocket* socket) {
    // With 2 steps the third request takes min(2, 1), the last step; with none, value(-1) gives a
    // default Step, a 200 with "{}".
    const Step step = m_steps.value(std::min<qsizetype>(m_requests.size() - 1, m_steps.size() - 1));
    switch (step.kind) {
    case Step::Kind::Silent:
        return;
    case Step::Kind::CutAfterRequest:
        socket->abort();
        return;
    case Step::Kind::Answer:
        socket->write("HTTP/1.1 " + QByteArray::number(step.status) +
                      " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(step.body.size()) + "\r\n\r\n" + step.body);
        // Unlike abort() above, this sends the pending bytes before closing.
        socket->disconnectFromHost();
        return;
    }
}

} // namespace tandry::agents::testing
