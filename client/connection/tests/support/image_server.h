#pragma once

#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace tandry::testing {

// A loopback HTTP peer for image downloads, by path:
//   /endless      image/png, no length, as much as the client takes, without end
//   /announced    image/png announcing 600 MB, then the same endless body
//   /trickle      image/png, no length, a kilobyte every 20 ms without end
//   /page         text/html
//   /picture.png  a small real PNG (4 x 2 red pixels), also at /vi/<id>/hqdefault.jpg (a video's thumbnail)
//   /embed/...    text/html, a video's player page whose title is "player " and the path and query asked for
// It records the paths asked for, how much it sent and whether the client has hung up. Header-only: the image
// tests of several subsystems share it.
class ImageServer {
public:
    ImageServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests() const { return m_requests; }
    QStringList paths() const { return m_paths; }
    qint64 bodyBytesSent() const { return m_sent; }
    // True once every connection that was opened has been closed by the client.
    bool allClosed() const { return m_requests > 0 && m_open == 0; }

private:
    void accept(QTcpSocket* socket) {
        ++m_open;
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || request->startsWith("done"))
                return;
            const QByteArray path = request->split(' ').value(1);
            *request = "done";
            ++m_requests;
            m_paths.append(QString::fromUtf8(path));
            answer(socket, path);
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& path) {
        if (path.startsWith("/redirect?to=")) {
            const QByteArray target =
                QByteArray::fromPercentEncoding(path.mid(int(qstrlen("/redirect?to="))));
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + target +
                          "\r\nContent-Type: text/html\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        } else if (path == "/page") {
            const QByteArray body = "<html><body>not a picture</body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        } else if (path.startsWith("/embed/")) {
            const QByteArray shown = QString::fromUtf8(path).toHtmlEscaped().toUtf8();
            const QByteArray body =
                "<!doctype html><html><head><title>player " + shown +
                "</title></head><body style=\"margin:0;background:#1d6b4f;color:#fff;font:20px sans-serif;"
                "display:flex;align-items:center;justify-content:center;height:100vh\">"
                "<div>Loopback player page<br><small>" +
                shown + "</small></div></body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        } else if (path == "/picture.png" || (path.startsWith("/vi/") && path.endsWith("/hqdefault.jpg"))) {
            const QByteArray body =
                QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAIAAADwyuo0AAAAEElEQVR4"
                                       "nGP4z8AARwzIHABvqgf5gNwAKAAAAABJRU5ErkJggg==");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        } else if (path == "/trickle") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
                socket->write(QByteArray(1024, 'x'));
                m_sent += 1024;
            });
            timer->start(20);
        } else {
            socket->write(
                path == "/announced"
                    ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 629145600\r\n\r\n"
                    : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            // Keeps a little queued: more whenever the client has taken the last piece.
            auto more = [this, socket] {
                if (socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < 256 * 1024) {
                    static const QByteArray piece(64 * 1024, 'x');
                    socket->write(piece);
                    m_sent += piece.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        }
    }

    QTcpServer m_server;
    QStringList m_paths;
    int m_requests = 0;
    int m_open = 0;
    qint64 m_sent = 0;
};

} // namespace tandry::testing
