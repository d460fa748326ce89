/*
 * Keeps a WebSocket link to the server and carries events, and calls that expect an answer, over
 * it. After configure() and connect(), each attempt goes from the server's open packet through our
 * connect packet to its confirmation; then buffered packets leave and events are delivered. A lost
 * or refused link ends in dropTransport() and scheduleReconnect(), while m_sendBuffer and the
 * unsent calls in m_acks wait for the next one. m_pid and m_lastOffset let the server restore the
 * session. m_engineOpen and m_namespaceConnected tell how far the present link has come.
 */
#include "connection/channel_transport.h"

#include "connection/deferred.h"
#include "connection/http.h"
#include "connection/limits.h"
#include "connection/log.h"
#include "connection/reconnect_delay.h"
#include "connection/socket_limits.h"
#include "connection/tandry_error.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>

namespace tandry {

using frames::EnginePacketType;
using frames::SocketPacketType;

namespace {
// These texts reach the callers of send() and emitWithAck() as the messages of a ConnectionError.
const QString kDisconnectedError = QStringLiteral("socket has been disconnected");
const QString kNotConnected = QStringLiteral("Socket not connected");
const QString kTooLarge = QStringLiteral("The message is too large to send");
const QString kTimedOut = QStringLiteral("Network request timed out");
} // namespace

// One call that waits for its answer, held by m_acks and by the coroutine in emitWithAck(), so it
// survives its removal from the map. Whoever takes it out of m_acks also settles `answer`, which
// keeps it from being settled twice. A timer handle of 0 means that no such timer is running.
struct ChannelTransport::PendingAck {
    Deferred<QJsonArray> answer;
    bool sent = false;
    int answerLimitMs = kHttpTimeoutMs;
    Scheduler::Handle waitTimer = 0;   // while it waits for the link
    Scheduler::Handle answerTimer = 0; // once sent, while it waits for its answer
};

QString socketStatusName(SocketStatus status) {
    switch (status) {
    case SocketStatus::Disconnected:
        return QStringLiteral("disconnected");
    case SocketStatus::Connecting:
        return QStringLiteral("connecting");
    case SocketStatus::Connected:
        return QStringLiteral("connected");
    case SocketStatus::Error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enum; with no default case the compiler can warn when a
    // new status is left out above.
    return {};
}

QString channelFailureName(ChannelFailure failure) {
    switch (failure) {
    case ChannelFailure::None:
        return {};
    case ChannelFailure::Refused:
        return QStringLiteral("refused");
    case ChannelFailure::Unreachable:
        return QStringLiteral("unreachable");
    case ChannelFailure::BadAnswer:
        return QStringLiteral("badAnswer");
    case ChannelFailure::TimedOut:
        return QStringLiteral("timedOut");
    }
    return {};
}

// From here on the scheduler and the random source are set, so the other methods use them
// unchecked; the log stays optional. A scheduler passed in is not owned and has to outlive this
// object, whose destructor still calls it.
ChannelTransport::ChannelTransport(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies)) {
    if (!m_deps.scheduler) {
        m_ownScheduler = std::make_unique<QtScheduler>();
        m_deps.scheduler = m_ownScheduler.get();
    }
    if (!m_deps.random)
        m_deps.random = [] {
            return QRandomGenerator::global()->generateDouble();
        };
}

ChannelTransport::~ChannelTransport() {
    // Set before the calls are failed, so that a caller which reacts by sending again is turned
    // away.
    m_stopped = true;
    m_deps.scheduler->cancel(m_connectTimer);
    m_deps.scheduler->cancel(m_pingTimer);
    m_deps.scheduler->cancel(m_reconnectTimer);
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
    // Unsent calls fail as well, since no later link will carry them.
    failAcks(kDisconnectedError, true);
}

// Keeps the endpoint's host and port and replaces its path, query and fragment. An https endpoint
// gives wss, any other scheme ws. The query names the Engine.IO protocol version and asks for
// WebSocket from the start, without a long-polling phase before it.
QUrl ChannelTransport::channelUrl(const QString& endpoint) {
    QUrl url(endpoint);
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/v1/updates/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    url.setFragment({});
    return url;
}

// A live link is left alone: the endpoint is read when the next attempt opens, the token when the
// server's open packet arrives.
void ChannelTransport::configure(ApiSocketConfig config) {
    m_config = std::move(config);
}

// Does nothing before configure(), and nothing when called again. Connecting is announced here
// only: later attempts keep the status of the failure before them until they succeed.
void ChannelTransport::connect() {
    if (!m_config || m_started)
        return;
    m_started = true;
    setStatus(SocketStatus::Connecting);
    openTransport();
}

void ChannelTransport::openTransport() {
    // The timer that led here has fired or been cancelled; reconnectNow() takes a handle other
    // than 0 for a wait in progress.
    m_reconnectTimer = 0;
    if (m_stopped)
        return;
    m_engineOpen = false;
    m_namespaceConnected = false;
    // Events left from a link that was never confirmed are dropped. They have not moved
    // m_lastOffset, which advances on delivery.
    m_receiveBuffer.clear();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    limitIncomingMessages(*m_socket, limits::kChannelMessage);
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, &ChannelTransport::onFrame);
    // Serves both signals below, as a failing socket may emit both. The first one clears m_socket
    // in onTransportLost(), and the second then finds nothing to do. The size check and
    // socketFailure() need the socket, so they come before it is dropped.
    const auto lost = [this] {
        if (m_socket && closedForSize(*m_socket))
            logLine(QStringLiteral("socket: ") + messageTooLargeText(limits::kChannelMessage));
        onTransportLost(m_engineOpen, socketFailure());
    };
    QObject::connect(m_socket, &QWebSocket::disconnected, this, lost);
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, lost);
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                     [this] { logLine(QStringLiteral("socket: binary frame ignored")); });
    // Runs until the open packet arrives, not merely until the socket is connected, so a server
    // that accepts the link and stays silent is given up too. From then on the ping timeout
    // watches the link.
    m_connectTimer = m_deps.scheduler->schedule(QStringLiteral("connect-timeout"), kConnectTimeoutMs, [this] {
        m_connectTimer = 0;
        logLine(QStringLiteral("socket: connection attempt timed out"));
        onTransportLost(false, ChannelFailure::TimedOut);
    });
    m_socket->open(channelUrl(m_config->endpoint));
}

// Lets go of the present link without any of its signals coming back. m_socket is cleared and
// disconnected before abort(), which would otherwise report the loss again, and deletion is
// deferred because this often runs inside a signal of that same socket.
void ChannelTransport::dropTransport() {
    m_deps.scheduler->cancel(std::exchange(m_connectTimer, 0));
    m_deps.scheduler->cancel(std::exchange(m_pingTimer, 0));
    if (!m_socket)
        return;
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

ChannelFailure ChannelTransport::socketFailure() const {
    return m_socket && m_socket->error() == QAbstractSocket::SocketTimeoutError ? ChannelFailure::TimedOut
                                                                                : ChannelFailure::Unreachable;
}

// Ends a link that broke, whatever noticed it: the socket, a timer or a bad packet. Whether the
// link had been confirmed decides the status: Disconnected if so, else Error with `why`.
// `reachedServer` only chooses the words of the log line.
void ChannelTransport::onTransportLost(bool reachedServer, ChannelFailure why) {
    if (!m_socket)
        return;
    const bool wasConnected = m_namespaceConnected;
    dropTransport();
    m_engineOpen = false;
    m_namespaceConnected = false;
    if (m_stopped)
        return;
    if (wasConnected) {
        logLine(QStringLiteral("socket: connection lost"));
        setStatus(SocketStatus::Disconnected);
        // Only calls already sent fail, as their answers can no longer arrive; buffered ones go
        // out on the next link. The other branch has none to fail, since calls are sent on
        // confirmed links alone.
        failAcks(kDisconnectedError, false);
    } else {
        logLine(reachedServer ? QStringLiteral("socket: handshake interrupted")
                              : QStringLiteral("socket: could not connect"));
        setStatus(SocketStatus::Error, why);
    }
    scheduleReconnect();
}

// With the status Error the failure is Refused; with Disconnected it is None, for a server that
// ended a link in use. `reason` becomes the error text of the calls that were sent and not yet
// answered.
void ChannelTransport::onRefused(SocketStatus status, const QString& reason) {
    // The server refused the handshake or ended the link itself. Tried again with the usual waits: this
    // program has no page to reload, and a channel that stays down silently keeps every message from going.
    dropTransport();
    m_engineOpen = false;
    m_namespaceConnected = false;
    setStatus(status, status == SocketStatus::Error ? ChannelFailure::Refused : ChannelFailure::None);
    failAcks(reason, false);
    scheduleReconnect();
}

// Tells the senders of packets that were accepted earlier and will now not go out. A listener that
// throws does not keep the next one from being told.
void ChannelTransport::dropUnsent(std::vector<Outgoing> dropped) {
    for (const Outgoing& outgoing : dropped) {
        if (outgoing.undelivered)
            runGuarded(QStringLiteral("an undelivered packet's listener"), outgoing.undelivered);
    }
}

// Cuts short the wait between two attempts and has no effect at any other time, so it cannot open
// a second link beside a running one. m_attempt is kept: if this attempt fails, the waits continue
// from the same count.
void ChannelTransport::reconnectNow() {
    if (!m_started || m_stopped || m_socket || !m_reconnectTimer)
        return;
    m_deps.scheduler->cancel(std::exchange(m_reconnectTimer, 0));
    openTransport();
}

void ChannelTransport::scheduleReconnect() {
    // The first retry is computed with attempt 0. The count returns to 0 once the namespace is
    // confirmed, not when the socket opens, so a server that accepts and then refuses still counts
    // as failing.
    const int wait = reconnectDelayMs(m_attempt, m_deps.random());
    ++m_attempt;
    m_reconnectTimer =
        m_deps.scheduler->schedule(QStringLiteral("reconnect"), wait, [this] { openTransport(); });
}

// Gives the server one ping interval plus its grace time: with 25000 and 20000 ms the link is
// given up after 45000 ms without a ping. Only the open packet and pings restart the timer, not
// other traffic.
void ChannelTransport::armPingTimeout() {
    m_deps.scheduler->cancel(m_pingTimer);
    m_pingTimer =
        m_deps.scheduler->schedule(QStringLiteral("ping-timeout"), m_pingInterval + m_pingTimeout, [this] {
            m_pingTimer = 0;
            logLine(QStringLiteral("socket: ping timeout"));
            onTransportLost(true, ChannelFailure::TimedOut);
        });
}

// Unwraps the outer Engine.IO packet and passes messages on to onSocketPacket(). A frame that
// cannot be parsed is skipped and the link stays up, whereas a bad open packet ends it, because
// nothing can follow without its values.
void ChannelTransport::onFrame(const QString& frame) {
    const auto packet = frames::parseEnginePacket(frame);
    if (!packet) {
        logLine(QStringLiteral("socket: malformed frame of %1 characters ignored").arg(frame.size()));
        return;
    }
    switch (packet->type) {
    case EnginePacketType::Open: {
        const auto open = frames::parseEngineOpen(packet->data);
        // A second open packet on the same link counts as a bad one.
        if (!open || m_engineOpen) {
            logLine(QStringLiteral("socket: bad open packet"));
            onTransportLost(true, ChannelFailure::BadAnswer);
            return;
        }
        m_deps.scheduler->cancel(std::exchange(m_connectTimer, 0));
        m_engineOpen = true;
        m_pingInterval = open->pingInterval;
        m_pingTimeout = open->pingTimeout;
        // Without a usable value the limit from before stays, possibly one that an earlier link
        // announced.
        if (open->maxPayload > 0)
            m_maxPayload = open->maxPayload;
        armPingTimeout();
        QJsonObject auth{{QStringLiteral("token"), m_config->token},
                         {QStringLiteral("clientType"), QStringLiteral("user-scoped")}};
        // Offers the earlier session and the last offset delivered, so that the server can restore
        // it. On the first connection m_pid is empty and a new session starts.
        if (!m_pid.isEmpty()) {
            auth.insert(QStringLiteral("pid"), m_pid);
            auth.insert(QStringLiteral("offset"), m_lastOffset);
        }
        sendFrame(frames::connectFrame(auth));
        return;
    }
    case EnginePacketType::Ping:
        armPingTimeout();
        sendFrame(frames::encodeEnginePacket(EnginePacketType::Pong));
        return;
    case EnginePacketType::Close:
        onTransportLost(m_engineOpen, ChannelFailure::Refused);
        return;
    case EnginePacketType::Message: {
        const auto socketPacket = frames::parseSocketPacket(packet->data);
        if (!socketPacket) {
            logLine(
                QStringLiteral("socket: malformed packet of %1 characters ignored").arg(packet->data.size()));
            return;
        }
        // Packets for other namespaces are passed over, since this client joins the default one
        // alone.
        if (socketPacket->nsp == QLatin1String("/"))
            onSocketPacket(*socketPacket);
        return;
    }
    // Nothing to do: the server sends the pings here, and there is no other transport to upgrade
    // from.
    case EnginePacketType::Pong:
    case EnginePacketType::Upgrade:
    case EnginePacketType::Noop:
        return;
    }
}

void ChannelTransport::onSocketPacket(const frames::SocketPacket& packet) {
    switch (packet.type) {
    case SocketPacketType::Connect:
        // Taken once per link and only after the open packet; a repeated confirmation would send
        // the reconnected listeners out again.
        if (m_engineOpen && !m_namespaceConnected)
            onNamespaceConnected(packet.data);
        return;
    case SocketPacketType::ConnectError: {
        // The reason may come inside an object or as the bare value: {"message":"bad token"} and
        // "bad token" give the same text. Anything that is not text becomes "connect_error" for
        // the waiting calls.
        const QJsonValue message =
            packet.data.isObject() ? packet.data.toObject().value(QLatin1String("message")) : packet.data;
        logLine(QStringLiteral("socket: connection refused: %1").arg(message.toString()));
        onRefused(SocketStatus::Error,
                  message.isString() ? message.toString() : QStringLiteral("connect_error"));
        return;
    }
    case SocketPacketType::Disconnect:
        logLine(QStringLiteral("socket: disconnected by the server"));
        onRefused(SocketStatus::Disconnected, kDisconnectedError);
        return;
    case SocketPacketType::Event: {
        // A recovered connection replays what was missed before it confirms the namespace: kept until then.
        if (!m_namespaceConnected)
            m_receiveBuffer.push_back(packet.data.toArray());
        else
            deliverEvent(packet.data.toArray());
        return;
    }
    case SocketPacketType::Ack: {
        // An id that is not found belongs to a call that has already failed. Ids keep counting up
        // across links, so a late answer cannot be taken for that of a newer call.
        const auto it = m_acks.find(*packet.id);
        if (it == m_acks.end())
            return;
        const auto pending = it->second;
        m_acks.erase(it);
        m_deps.scheduler->cancel(std::exchange(pending->answerTimer, 0));
        pending->answer.resolve(packet.data.toArray());
        return;
    }
    }
}

// Splits an event's arguments: ["update", {...}, "7-0"] calls the "update" handler with the object
// and stores "7-0" as the offset, while ["update"] alone calls it with null. The offset is stored
// first, so an event counts as received even when its handler throws or none is registered.
void ChannelTransport::deliverEvent(const QJsonArray& args) {
    const QString name = args.first().toString();
    // With connection-state recovery the server appends each broadcast's offset as a last text argument.
    if (!m_pid.isEmpty() && args.size() > 1 && args.last().isString())
        m_lastOffset = args.last().toString();
    const auto handler = m_handlers.find(name);
    if (handler != m_handlers.end()) {
        // A copy, since the handler may unregister or replace itself while it runs.
        const auto call = handler->second.second;
        const QJsonValue payload = args.size() > 1 ? args.at(1) : QJsonValue();
        runGuarded(QStringLiteral("the \"%1\" handler").arg(name), [&] { call(payload); });
    }
}

void ChannelTransport::onNamespaceConnected(const QJsonValue& handshake) {
    const QJsonObject object = handshake.toObject();
    const QString pid = object.value(QLatin1String("pid")).toString();
    // The server restored the session if it returns the very pid we offered. With any other pid
    // the old offset means nothing, so it is cleared below.
    const bool recovered = !pid.isEmpty() && pid == m_pid;
    m_pid = pid;
    if (!recovered)
        m_lastOffset.clear();
    // Set before the buffer is emptied, or emitPacket() would put each packet straight back into
    // it.
    m_namespaceConnected = true;
    m_attempt = 0;
    logLine(recovered ? QStringLiteral("socket: connected, state restored")
                      : QStringLiteral("socket: connected"));
    // What waited in the buffer goes out before anything the listeners send on hearing of the connection.
    auto buffered = std::exchange(m_sendBuffer, {});
    for (auto& outgoing : buffered)
        emitPacket(std::move(outgoing));
    setStatus(SocketStatus::Connected);
    // Replayed events come after the status change, so listeners know of the link first, and in
    // the order in which they arrived.
    for (const auto& replayed : std::exchange(m_receiveBuffer, {})) {
        if (!m_namespaceConnected)
            break; // a handler ended the connection
        deliverEvent(replayed);
    }
    // Also true for the very first connection. After a restored session the listeners are not
    // called, because the missed events were replayed instead.
    if (!recovered) {
        const auto listeners = m_reconnectedListeners;
        for (const auto& [id, listener] : listeners)
            runGuarded(QStringLiteral("a reconnected listener"), listener);
    }
}

// Without a socket the frame is dropped silently. What must not get lost goes through
// emitPacket(), which buffers it.
void ChannelTransport::sendFrame(const QString& frame) {
    if (m_socket)
        m_socket->sendTextMessage(frame);
}

// With a limit of 1000000 bytes, 333333 units need at most 999999 and pass at once, while 400000
// units are encoded and counted. A frame of exactly the limit still passes.
bool ChannelTransport::tooLarge(const QString& frame) const {
    // Three UTF-8 bytes per UTF-16 unit at most: most frames are decided without encoding them.
    if (frame.size() * 3 <= m_maxPayload)
        return false;
    return frame.toUtf8().size() > m_maxPayload;
}

// Sends a packet now or keeps it for the next confirmed link. A buffered call gets a time limit, a
// plain event waits for as long as it takes. Also called for each buffered packet on reconnecting,
// and if the link breaks meanwhile the rest return to the buffer.
void ChannelTransport::emitPacket(Outgoing outgoing) {
    if (!m_namespaceConnected) {
        if (outgoing.ackId)
            armCallWait(*outgoing.ackId);
        m_sendBuffer.push_back(std::move(outgoing));
        return;
    }
    const auto ackId = outgoing.ackId;
    // A packet buffered under a larger limit than the new connection announced is dropped, not sent: the
    // server would close the link for it.
    if (tooLarge(outgoing.frame)) {
        logLine(QStringLiteral("socket: a packet of %1 characters is over the server's limit; not sent")
                    .arg(outgoing.frame.size()));
        if (ackId) {
            // The call may have been settled already; then only the packet itself is left to drop.
            const auto it = m_acks.find(*ackId);
            if (it != m_acks.end()) {
                const auto pending = it->second;
                m_acks.erase(it);
                m_deps.scheduler->cancel(std::exchange(pending->waitTimer, 0));
                pending->answer.reject(std::make_exception_ptr(ConnectionError(kTooLarge)));
            }
        }
        std::vector<Outgoing> dropped;
        dropped.push_back(std::move(outgoing));
        dropUnsent(std::move(dropped));
        return;
    }
    sendFrame(outgoing.frame);
    if (ackId) {
        const auto it = m_acks.find(*ackId);
        if (it != m_acks.end()) {
            // From here a lost link fails the call instead of keeping it for the next one, and the
            // limit on waiting for a link gives way to the limit on waiting for an answer.
            it->second->sent = true;
            m_deps.scheduler->cancel(std::exchange(it->second->waitTimer, 0));
            armAnswerWait(*ackId);
        }
    }
}

void ChannelTransport::armCallWait(qint64 ackId) {
    const auto it = m_acks.find(ackId);
    // A timer already running is kept: a call that returns to the buffer has its limit counted
    // from when it first waited, not anew for each link.
    if (it == m_acks.end() || it->second->waitTimer)
        return;
    // A call does not wait for a link that may never come back: past the usual limit it fails unsent, and
    // is taken out of the buffer so that it cannot act later, after its caller was told it failed.
    it->second
        ->waitTimer = m_deps.scheduler->schedule(QStringLiteral("call-wait"), kHttpTimeoutMs, [this, ackId] {
        const auto found = m_acks.find(ackId);
        if (found == m_acks.end())
            return;
        const auto pending = found->second;
        pending->waitTimer = 0;
        if (pending->sent)
            return;
        m_acks.erase(found);
        // Packets without an id hold nullopt, which equals no id, so plain events stay in the
        // buffer.
        std::erase_if(m_sendBuffer, [ackId](const Outgoing& outgoing) { return outgoing.ackId == ackId; });
        logLine(
            QStringLiteral("socket: a call waited %1 ms for the connection; not sent").arg(kHttpTimeoutMs));
        pending->answer.reject(std::make_exception_ptr(ConnectionError(kNotConnected)));
    });
}

// Counted from the moment of sending, apart from the time spent waiting for a link: a call with a
// limit of 5000 ms that was buffered for 10000 ms still gets its full 5000.
void ChannelTransport::armAnswerWait(qint64 ackId) {
    const auto it = m_acks.find(ackId);
    if (it == m_acks.end() || it->second->answerTimer)
        return;
    // A server that took the call and never answers must not hold its caller for ever: past the limit the
    // call fails as a request with no answer does, and an answer that comes later finds nobody waiting.
    const int limit = it->second->answerLimitMs;
    it->second->answerTimer =
        m_deps.scheduler->schedule(QStringLiteral("call-answer"), limit, [this, ackId, limit] {
            const auto found = m_acks.find(ackId);
            if (found == m_acks.end())
                return;
            const auto pending = found->second;
            pending->answerTimer = 0;
            m_acks.erase(found);
            logLine(QStringLiteral("socket: a call had no answer within %1 ms").arg(limit));
            pending->answer.reject(std::make_exception_ptr(ConnectionError(kTimedOut)));
        });
}

// Fails the calls already sent and, on request, those still unsent. If call 3 was sent and call 4
// is buffered, a lost link fails 3 alone and leaves 4 to go out later.
void ChannelTransport::failAcks(const QString& reason, bool includingUnsent) {
    std::vector<std::shared_ptr<PendingAck>> failed;
    for (auto it = m_acks.begin(); it != m_acks.end();) {
        if (includingUnsent || it->second->sent) {
            failed.push_back(it->second);
            it = m_acks.erase(it);
        } else {
            ++it;
        }
    }
    // A second pass, because a rejected caller may start a new call and change m_acks, which must
    // not happen while the map is being walked.
    for (const auto& pending : failed) {
        m_deps.scheduler->cancel(std::exchange(pending->waitTimer, 0));
        m_deps.scheduler->cancel(std::exchange(pending->answerTimer, 0));
        pending->answer.reject(std::make_exception_ptr(ConnectionError(reason)));
    }
}

// A new failure under the same status is announced too, for instance when Error turns from
// Unreachable to Refused. Both fields are set before the listeners run, so one that asks for the
// failure gets the matching one.
void ChannelTransport::setStatus(SocketStatus status, ChannelFailure failure) {
    if (m_status == status && m_failure == failure)
        return;
    m_status = status;
    m_failure = failure;
    // Copied, so that a listener may subscribe or unsubscribe while it is being called.
    const auto listeners = m_statusListeners;
    for (const auto& entry : listeners)
        runGuarded(QStringLiteral("a status listener"), [&] { entry.second(status); });
}

void ChannelTransport::runGuarded(const QString& what, const std::function<void()>& call) const {
    // An exception must not unwind through the WebSocket's signal: the channel would be left half-updated.
    try {
        call();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("socket: %1 failed: %2").arg(what, errorMessage(error)));
    } catch (...) {
        logLine(QStringLiteral("socket: %1 failed").arg(what));
    }
}

void ChannelTransport::logLine(const QString& line) const {
    if (m_deps.log)
        m_deps.log->log(line);
}

// Calls the listener at once with the present status, so a subscriber needs no separate first
// query. The returned function reaches into this object and must not be called after its end; the
// same holds for the two methods below.
ChannelTransport::Unsubscribe ChannelTransport::onStatusChange(std::function<void(SocketStatus)> listener) {
    const quint64 id = m_nextListener++;
    m_statusListeners.emplace(id, listener);
    listener(m_status);
    return [this, id] {
        m_statusListeners.erase(id);
    };
}

ChannelTransport::Unsubscribe ChannelTransport::onReconnected(std::function<void()> listener) {
    const quint64 id = m_nextListener++;
    m_reconnectedListeners.emplace(id, std::move(listener));
    return [this, id] {
        m_reconnectedListeners.erase(id);
    };
}

// One handler per event: a second registration replaces the first. If handler 5 was replaced by
// handler 8, the function returned for 5 finds id 8 and leaves it in place.
ChannelTransport::Unsubscribe ChannelTransport::onMessage(const QString& event,
                                                          std::function<void(const QJsonValue&)> handler) {
    const quint64 id = m_nextListener++;
    m_handlers[event] = {id, std::move(handler)};
    // Removing only takes away this registration, not a later one that replaced it.
    return [this, event, id] {
        const auto it = m_handlers.find(event);
        if (it != m_handlers.end() && it->second.first == id)
            m_handlers.erase(it);
    };
}

// True means sent or buffered, not received by the server. False means that the packet was not
// taken, and `undelivered` is not called then; it is meant for a packet that was taken and dropped
// later. Calling this before connect() throws.
bool ChannelTransport::send(const QString& event, const QJsonValue& data, std::function<void()> undelivered) {
    if (!m_started)
        throw ConnectionError(kNotConnected);
    if (m_stopped) {
        logLine(QStringLiteral("socket: \"%1\" not sent: the connection is closed for good").arg(event));
        return false;
    }
    const QString frame = frames::eventFrame(event, data, std::nullopt);
    if (tooLarge(frame)) {
        logLine(QStringLiteral("socket: \"%1\" of %2 characters is over the server's limit; not sent")
                    .arg(event)
                    .arg(frame.size()));
        return false;
    }
    emitPacket(Outgoing{frame, std::nullopt, std::move(undelivered)});
    return true;
}

// Sends an event under a fresh id and waits until the answer, a time limit or the end of the link
// settles it. Only the first argument of the answer is returned, and null when it has none.
QCoro::Task<QJsonValue> ChannelTransport::emitWithAck(QString event, QJsonValue data, int answerLimitMs) {
    if (!m_started)
        throw ConnectionError(kNotConnected);
    if (m_stopped)
        throw ConnectionError(kDisconnectedError);
    const qint64 id = m_nextAckId++;
    const QString frame = frames::eventFrame(event, data, id);
    if (tooLarge(frame))
        throw ConnectionError(kTooLarge);
    auto pending = std::make_shared<PendingAck>();
    if (answerLimitMs > 0)
        pending->answerLimitMs = answerLimitMs;
    // Entered before the packet is emitted, because emitPacket() looks the call up to start its
    // timer.
    m_acks.emplace(id, pending);
    emitPacket(Outgoing{frame, id, {}});
    // Past this point only local values are used, so the coroutine can still finish when the
    // destructor is what rejected the call.
    const QJsonArray answer = co_await pending->answer;
    co_return answer.isEmpty() ? QJsonValue() : answer.first();
}

} // namespace tandry
