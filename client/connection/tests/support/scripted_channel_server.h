#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QWebSocket;
class QWebSocketServer;

namespace tandry::testing {

// A loopback WebSocket peer that speaks just enough Engine.IO/Socket.IO for one test to script it.
class ScriptedChannelServer : public QObject {
public:
    enum class ConnectAnswer { Accept, Refuse, Ignore };

    explicit ScriptedChannelServer(QObject* parent = nullptr);
    ~ScriptedChannelServer() override;

    QString endpoint() const; // http://127.0.0.1:<port>
    QUrl lastRequestUrl() const { return m_lastUrl; }

    ConnectAnswer connectAnswer = ConnectAnswer::Accept;
    QString pid = QStringLiteral("pid-1"); // sent in the CONNECT answer; empty: none
    bool sendOpen = true;
    qint64 maxPayload = 1000000; // announced in the Engine.IO handshake

    int connectionCount() const { return m_connections; }
    // Frames received from the client on the current connection, Engine.IO type prefix included.
    QStringList received() const { return m_received; }
    QList<QJsonObject> connectAuths() const { return m_auths; }

    void sendFrame(const QString& frame);
    void dropConnection();
    void stopListening();

private:
    void onNewConnection();

    QWebSocketServer* m_server;
    QWebSocket* m_client = nullptr;
    QUrl m_lastUrl;
    quint16 m_port = 0;
    int m_connections = 0;
    QStringList m_received;
    QList<QJsonObject> m_auths;
};

} // namespace tandry::testing
