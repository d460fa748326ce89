#pragma once

#include "connection/frame_codec.h"
#include "connection/scheduler.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace tandry {

class Log;

enum class SocketStatus { Disconnected, Connecting, Connected, Error };
QString socketStatusName(SocketStatus status);

// Why the last attempt to connect failed, while the status is "error": the server turned the channel away,
// could not be reached, answered with something that is not this protocol, or did not answer in time.
enum class ChannelFailure { None, Refused, Unreachable, BadAnswer, TimedOut };
// "refused", "unreachable", "badAnswer", "timedOut"; empty for None.
QString channelFailureName(ChannelFailure failure);

struct ApiSocketConfig {
    QString endpoint; // the server address, http(s)://host[:port]
    QString token;
};

// The realtime channel's link: Socket.IO 5 over Engine.IO 4 on a WebSocket, with reconnection, a send buffer
// while the link is down, and acknowledgements. ApiSocket is its face to the rest of the client.
class ChannelTransport : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        Log* log = nullptr;
        Scheduler* scheduler = nullptr; // default: real timers
        std::function<double()> random; // default: the system's generator
    };

    using Unsubscribe = std::function<void()>;

    explicit ChannelTransport(Dependencies dependencies, QObject* parent = nullptr);
    ~ChannelTransport() override;

    // The server and token the channel opens with (and re-opens with after a loss).
    void configure(ApiSocketConfig config);
    // Opens the link once configured; only the first call does anything.
    void connect();
    bool isStarted() const { return m_started; }
    // Cuts short the wait before the next attempt, when the link is down and waiting to try again.
    void reconnectNow();

    SocketStatus status() const { return m_status; }
    // Why the status is "error" (None otherwise). The status listeners also hear of a new reason.
    ChannelFailure failure() const { return m_failure; }

    Unsubscribe onStatusChange(std::function<void(SocketStatus)> listener);
    Unsubscribe onReconnected(std::function<void()> listener);
    Unsubscribe onMessage(const QString& event, std::function<void(const QJsonValue&)> handler);

    // Emits without acknowledgement (kept while the link is down). False when the packet cannot go: it is
    // larger than the server accepts (it would close the link). A packet kept while the link is down can
    // still be lost later (the new connection accepts less): then `undelivered` is called, once, on the event
    // loop.
    bool send(const QString& event, const QJsonValue& data, std::function<void()> undelivered = {});
    // Waits for the acknowledgement. A call made or kept while the link is down waits for it at most the
    // usual network time limit, then fails with "Socket not connected" without having been sent. Once sent,
    // it waits for its answer at most `answerLimitMs` (0: the usual network time limit), then fails with
    // "Network request timed out"; an answer that comes later is dropped.
    QCoro::Task<QJsonValue> emitWithAck(QString event, QJsonValue data, int answerLimitMs = 0);

    // The URL the channel opens for a server address.
    static QUrl channelUrl(const QString& endpoint);

private:
    struct PendingAck;

    void openTransport();
    void dropTransport();
    void onFrame(const QString& frame);
    void onSocketPacket(const frames::SocketPacket& packet);
    void deliverEvent(const QJsonArray& args);
    void onNamespaceConnected(const QJsonValue& handshake);
    void onTransportLost(bool reachedServer, ChannelFailure why);
    void onRefused(SocketStatus status, const QString& reason);
    // Why the WebSocket itself went: the handshake never started, or the link dropped during it.
    ChannelFailure socketFailure() const;
    void scheduleReconnect();
    void armPingTimeout();
    void armCallWait(qint64 ackId);
    void armAnswerWait(qint64 ackId);
    void sendFrame(const QString& frame);
    struct Outgoing;
    void emitPacket(Outgoing outgoing);
    void dropUnsent(std::vector<Outgoing> dropped);
    bool tooLarge(const QString& frame) const;
    void failAcks(const QString& reason, bool includingUnsent);
    void setStatus(SocketStatus status, ChannelFailure failure = ChannelFailure::None);
    void logLine(const QString& line) const;
    // Runs one handler or listener; a failure inside it is logged and goes no further.
    void runGuarded(const QString& what, const std::function<void()>& call) const;

    Dependencies m_deps;
    std::unique_ptr<Scheduler> m_ownScheduler;
    std::optional<ApiSocketConfig> m_config;

    QWebSocket* m_socket = nullptr;
    bool m_started = false; // the connection object exists (connect() ran)
    bool m_stopped = false; // the channel is being destroyed: no more attempts
    bool m_engineOpen = false;
    bool m_namespaceConnected = false;
    int m_attempt = 0;
    int m_pingInterval = 0;
    int m_pingTimeout = 0;
    // The largest frame the server takes, in bytes: what its handshake announced, else its usual default.
    qint64 m_maxPayload = 1000000;
    Scheduler::Handle m_connectTimer = 0;
    Scheduler::Handle m_pingTimer = 0;
    Scheduler::Handle m_reconnectTimer = 0;
    QString m_pid;
    QString m_lastOffset;
    std::vector<QJsonArray> m_receiveBuffer; // events that came before the namespace was confirmed

    SocketStatus m_status = SocketStatus::Disconnected;
    ChannelFailure m_failure = ChannelFailure::None;
    std::map<quint64, std::function<void(SocketStatus)>> m_statusListeners;
    std::map<quint64, std::function<void()>> m_reconnectedListeners;
    std::map<QString, std::pair<quint64, std::function<void(const QJsonValue&)>>> m_handlers;
    quint64 m_nextListener = 1;

    struct Outgoing {
        QString frame;
        std::optional<qint64> ackId;
        std::function<void()> undelivered; // packets without acknowledgement: told when dropped unsent
    };
    std::vector<Outgoing> m_sendBuffer;
    std::map<qint64, std::shared_ptr<PendingAck>> m_acks;
    qint64 m_nextAckId = 0;
};

} // namespace tandry
