/*
 * Waits on a loopback port for one browser request that carries the expected state, then closes
 * and hands its URL on. start() opens the port, accept() gives each connection a reader and a
 * deadline, and readHead() judges the request line. The "answered" property on a socket links
 * reply() with stop() and the deadline: marked sockets may finish writing, the others are aborted.
 */
#include "agents/loopback_redirect.h"

#include "agents/pkce.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tandry::agents {
namespace {

// Content-Length counts the body's bytes, and "Connection: close" matches reply(), which ends the
// connection after one answer.
QByteArray answer(int status, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close"
           "\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void reply(QTcpSocket* socket, const QByteArray& bytes) {
    socket->setProperty("answered", true); // left to finish its answer when the listener stops
    socket->write(bytes);
    // Closes only after the pending bytes are written; abort() would throw the answer away.
    socket->disconnectFromHost();
}

QByteArray page(const QByteArray& heading, const QByteArray& text) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tandry</title></head>"
           "<body style=\"font-family:sans-serif;text-align:center;margin-top:4em\"><h2>" +
           heading + "</h2><p>" + text + "</p></body></html>";
}

} // namespace

QByteArray loopbackDonePage() {
    return page("Signed in", "You can close this window and return to Tandry.");
}

QByteArray loopbackRefusedPage() {
    return page("Not signed in",
                "This address does not belong to the sign-in Tandry is waiting for. Start the "
                "sign-in again from Tandry.");
}

LoopbackRedirect::LoopbackRedirect(QObject* parent)
    : QObject(parent) {
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, [this] {
        // Closed before the signal, so a slot that calls start() again is not undone by this stop.
        stop();
        emit expired();
    });
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirect::accept);
}

LoopbackRedirect::~LoopbackRedirect() = default;

bool LoopbackRedirect::start(const QString& expectedState, int lifetimeMs) {
    // A second start drops the earlier wait, its port and its unanswered connections.
    stop();
    m_state = expectedState;
    // An empty state could not tell one sign-in from another, so it is refused. Port 0 lets the
    // system choose, so port() and redirectUri() are useful only after this succeeds.
    if (m_state.isEmpty() || !m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_lifetime.start(lifetimeMs);
    return true;
}

// `keep` is the socket about to be answered: readHead() stops the listener before reply() marks
// it, so it would otherwise be aborted here.
void LoopbackRedirect::stop(QTcpSocket* keep) {
    m_lifetime.stop();
    m_server.close();
    // Connections that arrived but were not answered get nothing.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        socket->abort(), socket->deleteLater();
    // Accepted sockets are children of the server, which is how they are found without a list of
    // their own.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        if (socket != keep && !socket->property("answered").toBool())
            socket->abort();
}

QString LoopbackRedirect::redirectUri() const {
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(port());
}

void LoopbackRedirect::accept() {
    // One newConnection signal may stand for several waiting connections.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHead(socket); });
        // A browser sends its request at once; a connection held open without one only takes a socket.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            if (!socket->property("answered").toBool())
                socket->abort();
        });
        deadline->start(m_headTimeoutMs);
    }
}

void LoopbackRedirect::readHead(QTcpSocket* socket) {
    if (!m_server.isListening()) {
        socket->abort();
        return;
    }
    // The request line may arrive in pieces; readyRead calls this again until it is whole or
    // exceeds the limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kRequestLimit)
            socket->abort();
        return;
    }
    // Only the line ending goes: a request line that starts with blanks is malformed, not a GET.
    QByteArray line = socket->readLine(kRequestLimit);
    line.chop(line.endsWith("\r\n") ? 2 : line.endsWith('\n') ? 1 : 0);
    // "GET /callback?state=s HTTP/1.1" gives three words; a doubled blank gives an empty fourth
    // and is answered with 400.
    const QList<QByteArray> words = line.split(' ');
    // Further data is not read as a second request. The deadline and deleteLater stay connected,
    // as their receiver is the socket itself.
    socket->disconnect(this);
    // The target must be a path: anything else would be read as part of the URL's authority.
    if (words.size() != 3 || words.at(0) != "GET" || !words.at(1).startsWith('/')) {
        reply(socket, answer(400, "Bad Request", {}));
        return;
    }
    const QString target = QString::fromLatin1(words.at(1));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port()) + target, QUrl::StrictMode);
    const CallbackParams params = parseCallbackUrl(url.toString(QUrl::FullyEncoded));
    // The path must match exactly: "/callback/" gets 404.
    if (!url.isValid() || url.path() != u"/callback") {
        reply(socket, answer(404, "Not Found", {}));
        return;
    }
    if (!params.state || *params.state != m_state) {
        reply(socket, answer(400, "Bad Request", loopbackRefusedPage()));
        return;
    }
    // The port closes before the answer and the signal, so no second request can be accepted for
    // this state.
    stop(socket);
    reply(socket, answer(200, "OK", loopbackDonePage()));
    emit received(url);
}

} // namespace tandry::agents
