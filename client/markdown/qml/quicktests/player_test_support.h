#pragma once

#include "embeddedplayer.h"

#include <QFile>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <unistd.h>

// The tests' web engine, prepared as the program prepares it before the application object. Chromium's sandbox
// cannot start for root (CI runs so), and the tests then turn it off; the program never does.
inline void prepareTestWebEngine() {
    tandry::prepareEmbeddedPlayers();
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Whether this process has loaded the web engine's libraries.
inline bool webEngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

// A loopback stand-in for the video service's embed host: every path is a small page whose title names the path
// and query it was asked for, so a test (and a picture) shows which address the player loaded.
class PlayerPageServer {
public:
    PlayerPageServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList requested() const { return m_requested; }

private:
    void accept(QTcpSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || request->startsWith("done"))
                return;
            const QByteArray path = request->split(' ').value(1);
            *request = "done";
            m_requested.append(QString::fromUtf8(path));
            const QByteArray escaped = QString::fromUtf8(path).toHtmlEscaped().toUtf8();
            const QByteArray body =
                "<!doctype html><html><head><title>player " + escaped +
                "</title></head><body style=\"margin:0;background:#1d6b4f;color:#fff;font:20px sans-serif;"
                "display:flex;align-items:center;justify-content:center;height:100vh\">"
                "<div>Loopback player page<br><small>" +
                escaped + "</small></div></body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QStringList m_requested;
};
