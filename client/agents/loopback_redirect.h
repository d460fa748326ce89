#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

namespace tandry::agents {

// The vendor's redirect back to this program: a listener on 127.0.0.1 only, on a port the system picks. It
// takes one request to "/callback" whose `state` is the expected one, answers it with a page saying the
// window can be closed, and closes. Any local program can reach the port: a request with another state gets
// an error page and nothing else (the sign-in it did not start goes on waiting), and a connection that has
// not sent its request within kHeadTimeoutMs is closed. Once closed (answered, stopped or past its time
// limit) no request gets anything.
class LoopbackRedirect : public QObject {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 600000;
    static constexpr int kRequestLimit = 16384;  // bytes of one request's head
    static constexpr int kHeadTimeoutMs = 10000; // from connecting to the request line

    explicit LoopbackRedirect(QObject* parent = nullptr);
    ~LoopbackRedirect() override;

    bool start(const QString& expectedState, int lifetimeMs = kLifetimeMs);
    // For the connections accepted from now on.
    void setHeadTimeout(int milliseconds) { m_headTimeoutMs = milliseconds; }
    void stop() { stop(nullptr); }
    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    QString redirectUri() const; // "http://127.0.0.1:<port>/callback"

signals:
    void received(const QUrl& url); // the one request whose state matched
    void expired();

private:
    void stop(class QTcpSocket* keep);
    void accept();
    void readHead(class QTcpSocket* socket);

    QTcpServer m_server;
    QTimer m_lifetime;
    QString m_state;
    int m_headTimeoutMs = kHeadTimeoutMs;
};

// The page the browser shows once the redirect arrived.
QByteArray loopbackDonePage();
// The page a request with another state gets.
QByteArray loopbackRefusedPage();

} // namespace tandry::agents
