/*
 * Plays the server's side of the Engine.IO and Socket.IO handshake over a real WebSocket, on the
 * event loop. A new connection gets the open frame, the client's "40" frame gets the scripted
 * answer, and what follows is up to the test through sendFrame(). One connection is current at a
 * time.
 */
#include "scripted_channel_server.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

namespace tandry::testing {

ScriptedChannelServer::ScriptedChannelServer(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode, this)) {
    m_server->listen(QHostAddress::LocalHost, 0);
    // Kept, since serverPort() gives 0 once the server is closed and endpoint() must still name
    // the address.
    m_port = m_server->serverPort();
    connect(m_server, &QWebSocketServer::newConnection, this, &ScriptedChannelServer::onNewConnection);
}

ScriptedChannelServer::~ScriptedChannelServer() = default;

QString ScriptedChannelServer::endpoint() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedChannelServer::onNewConnection() {
    QWebSocket* socket = m_server->nextPendingConnection();
    socket->setParent(this); // freed with the server even when a pending deleteLater never runs
    if (m_client)
        m_client->deleteLater();
    m_client = socket;
    m_lastUrl = socket->requestUrl();
    ++m_connections;
    // Frames belong to the current connection, while m_auths grows across reconnections.
    m_received.clear();
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& frame) {
        // A replaced socket may still deliver frames until it is deleted.
        if (socket != m_client)
            return;
        m_received.append(frame);
        if (!frame.startsWith(QLatin1String("40")))
            return;
        // After the two type digits the rest is the client's JSON: 40{"token":"a"} gives
        // {"token":"a"}.
        m_auths.append(QJsonDocument::fromJson(frame.mid(2).toUtf8()).object());
        switch (connectAnswer) {
        case ConnectAnswer::Accept:
            sendFrame(pid.isEmpty()
                          ? QStringLiteral(R"(40{"sid":"s%1"})").arg(m_connections)
                          : QStringLiteral(R"(40{"sid":"s%1","pid":"%2"})").arg(m_connections).arg(pid));
            break;
        case ConnectAnswer::Refuse:
            sendFrame(QStringLiteral(R"(44{"message":"Invalid token"})"));
            break;
        case ConnectAnswer::Ignore:
            break;
        }
    });
    if (sendOpen)
        sendFrame(
            QStringLiteral(
                R"(0{"sid":"e%1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":%2})")
                .arg(m_connections)
                .arg(maxPayload));
}

void ScriptedChannelServer::sendFrame(const QString& frame) {
    if (m_client)
        m_client->sendTextMessage(frame);
}

void ScriptedChannelServer::dropConnection() {
    if (!m_client)
        return;
    // No closing handshake, so the client sees a lost link.
    m_client->abort();
    m_client->deleteLater();
    m_client = nullptr;
}

void ScriptedChannelServer::stopListening() {
    m_server->close();
}

} // namespace tandry::testing
