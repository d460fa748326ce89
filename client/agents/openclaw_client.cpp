/*
 * Sends one message to a gateway over a WebSocket and returns a single outcome.
 * sendOpenClawMessage() checks the address, starts an OpenClawCall and waits for its `finished`.
 * The call passes each text frame and the elapsed connect delay to m_protocol, sends the frames
 * that come back, and ends on a result, a close, an error or a timeout. Every ending goes through
 * end(), where the first one wins.
 */
#include "agents/openclaw_client.h"

#include "agents/gateway_url.h"
#include "connection/limits.h"
#include "connection/socket_limits.h"

#include <QCoroSignal>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace tandry::agents {
namespace {

// Drives one exchange: socket events and timers in, frames out, one `finished` at the end.
class OpenClawCall : public QObject {
    Q_OBJECT
public:
    OpenClawCall(const QString& message, const QString& token, const OpenClawLimits& limits)
        : m_protocol(message, token) {
        m_connectDelay.setSingleShot(true);
        m_connectDelay.setInterval(limits.connectDelayMs);
        m_limit.setSingleShot(true);
        m_limit.setInterval(limits.timeoutMs);
        m_open.setSingleShot(true);
        m_open.setInterval(limits.openTimeoutMs);
        // The connect delay counts from the open socket, not from the dial.
        connect(&m_socket, &QWebSocket::connected, this, [this] {
            m_open.stop();
            m_connectDelay.start();
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& frame) { apply(m_protocol.frame(frame)); });
        limitIncomingMessages(m_socket, limits::kAgentAnswer);
        // Exceeding the size limit also closes the socket, so that cause is checked first;
        // otherwise it would be reported as an ordinary close.
        connect(&m_socket, &QWebSocket::disconnected, this, [this] {
            if (!endIfTooLarge())
                end(m_protocol.closed());
        });
        connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError error) {
                    // A close by the peer also reports an error; the close itself decides then.
                    if (error == QAbstractSocket::RemoteHostClosedError || endIfTooLarge())
                        return;
                    end(m_protocol.socketError());
                });
        connect(&m_connectDelay, &QTimer::timeout, this, [this] { apply(m_protocol.connectDelayElapsed()); });
        connect(&m_limit, &QTimer::timeout, this, [this] { end(m_protocol.timedOut()); });
        connect(&m_open, &QTimer::timeout, this, [this] {
            // No frame can have gone out before the socket opened, so the message is certainly not
            // delivered and the protocol need not be asked.
            end({DirectOutcome::Kind::NotDelivered, std::nullopt,
                 QStringLiteral("OpenClaw gateway unreachable")});
        });
    }

    void start(const QUrl& url) {
        // Both timers run before open(), so an end() during open() finds them running and stops
        // them.
        m_limit.start();
        m_open.start();
        m_socket.open(url);
    }

    bool done() const { return m_done; }
    DirectOutcome outcome() const { return m_outcome; }

signals:
    void finished();

private:
    // Returns true when it has ended the call, so the caller must not report a cause of its own.
    bool endIfTooLarge() {
        if (!closedForSize(m_socket))
            return false;
        end(m_protocol.failure(messageTooLargeText(limits::kAgentAnswer)));
        return true;
    }

    void apply(const OpenClawProtocol::Step& step) {
        // A step that arrives after the end sends nothing more.
        if (m_done)
            return;
        for (const QString& frame : step.send)
            m_socket.sendTextMessage(frame);
        if (step.end)
            end(*step.end);
    }

    void end(const DirectOutcome& outcome) {
        if (m_done)
            return;
        // Set first, so an event raised while closing cannot replace the outcome or emit
        // `finished` twice.
        m_done = true;
        m_outcome = outcome;
        m_connectDelay.stop();
        m_limit.stop();
        m_open.stop();
        // Disconnected before abort(), whose own signals would otherwise come back into this
        // object.
        m_socket.disconnect(this);
        m_socket.abort();
        // Comes last because the waiting coroutine may resume inside this emit and schedule the
        // deletion of this object.
        emit finished();
    }

    OpenClawProtocol m_protocol;
    QWebSocket m_socket;
    QTimer m_connectDelay;
    // Covers the whole exchange, from start() to the end.
    QTimer m_limit;
    // Covers only the dialling and stops once connected.
    QTimer m_open;
    bool m_done = false;
    DirectOutcome m_outcome;
};

} // namespace

// Takes its texts by value, as the coroutine may outlive the caller's own.
QCoro::Task<DirectOutcome> sendOpenClawMessage(QString gatewayUrl, QString message, QString token,
                                               OpenClawLimits limits) {
    const QUrl url(openClawSocketAddress(gatewayUrl), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        co_return DirectOutcome{DirectOutcome::Kind::NotDelivered, std::nullopt,
                                QStringLiteral("Invalid OpenClaw gateway address")};
    auto call = std::make_unique<OpenClawCall>(message, token, limits);
    call->start(url);
    // The call can already have ended inside start(); waiting then for a signal that has passed
    // would never return.
    if (!call->done())
        co_await qCoro(call.get(), &OpenClawCall::finished);
    const DirectOutcome outcome = call->outcome();
    call.release()->deleteLater(); // its socket may still be inside the signal that ended it
    co_return outcome;
}

} // namespace tandry::agents

#include "openclaw_client.moc"
