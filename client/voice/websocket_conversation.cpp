/*
 * Speaks the voice agent's JSON protocol over a QWebSocket and turns its events into Conversation
 * signals. start() opens a fresh socket, sends the initiation message once it connects, and waits
 * for the service's metadata event before reporting connected(). m_ready marks that point and lets
 * audio through. A single timer covers the whole wait from opening to metadata. m_socket is null
 * whenever no conversation exists, and the functions that give it up clear it and cut its signals
 * before closing it.
 */
#include "voice/websocket_conversation.h"

#include "connection/limits.h"
#include "connection/socket_limits.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

namespace tandry::voice {

WebSocketConversation::WebSocketConversation(QUrl service, QObject* parent)
    : Conversation(parent)
    , m_service(std::move(service)) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // Drops the socket before reporting, so its own disconnect cannot raise a second failure
        // and a listener may call start() again from the signal.
        drop();
        emit failed(QStringLiteral("The voice service did not answer"));
    });
}

WebSocketConversation::~WebSocketConversation() {
    m_ending = true;
    drop();
}

QUrl WebSocketConversation::conversationUrl(const QUrl& service, const QString& agentId) {
    QUrl url = service;
    // http and ws map to plain ws; every other scheme becomes wss.
    url.setScheme(service.scheme() == u"http" || service.scheme() == u"ws" ? QStringLiteral("ws")
                                                                           : QStringLiteral("wss"));
    QString path = url.path();
    // Avoids a double slash: a base path of "/base/" gives "/base/v1/convai/conversation". A query
    // on the service address is replaced below.
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/convai/conversation"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("agent_id"), agentId);
    url.setQuery(query);
    return url;
}

void WebSocketConversation::start(const Start& start) {
    // A conversation still open is dropped silently, without disconnected() or failed(), so its
    // late events cannot mix with the new one.
    drop();
    m_start = start;
    m_ending = false;
    m_ready = false;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    limitIncomingMessages(*m_socket, limits::kVoiceMessage);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        QJsonObject init{{"type", "conversation_initiation_client_data"},
                         {"dynamic_variables", m_start.dynamicVariables}};
        // The override is left out entirely when no language is given, which leaves the agent's
        // own setting in force.
        if (!m_start.language.isEmpty())
            init.insert("conversation_config_override",
                        QJsonObject{{"agent", QJsonObject{{"language", m_start.language}}}});
        sendJson(init);
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketConversation::onText);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        // These three are read first because the cleanup below resets m_ready and clears m_socket.
        // Cleanup in turn precedes the signals, so a listener can start a new conversation from
        // them.
        const bool wasReady = m_ready;
        const bool ending = m_ending;
        const bool tooLarge = m_socket && closedForSize(*m_socket);
        m_connectTimer.stop();
        m_ready = false;
        if (m_socket) {
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        if (ending)
            return;
        // Tested before wasReady because an oversized message can also arrive in a running
        // conversation, which would otherwise be reported as an ordinary disconnect. A close
        // before the metadata event counts as a failed connection.
        if (tooLarge)
            emit failed(messageTooLargeText(limits::kVoiceMessage));
        else if (wasReady)
            emit disconnected();
        else
            emit failed(QStringLiteral("Could not connect to the voice service"));
    });
    m_connectTimer.start(m_connectTimeout);
    m_socket->open(conversationUrl(m_service, start.agentId));
}

// Gives up the socket at once and without any signal. Does nothing but reset the timer and flag if
// there is none.
void WebSocketConversation::drop() {
    m_connectTimer.stop();
    m_ready = false;
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    // Must precede abort(), which can emit disconnected and would run the handler set up in
    // start(). Deletion is deferred because this may be running inside one of the socket's own
    // signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// Ends with a regular WebSocket close, where drop() aborts. The handlers are cut first, so
// disconnected() is not emitted and the caller has to update its own state. A repeated call
// returns early.
void WebSocketConversation::end() {
    if (!m_socket)
        return;
    m_ending = true;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    m_ready = false;
    m_connectTimer.stop();
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void WebSocketConversation::sendJson(const QJsonObject& object) {
    // Without a socket the message is discarded silently, so late tool results after end() are
    // harmless.
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void WebSocketConversation::sendUserMessage(const QString& text) {
    sendJson({{"type", "user_message"}, {"text", text}});
}

void WebSocketConversation::sendContextualUpdate(const QString& text) {
    sendJson({{"type", "contextual_update"}, {"text", text}});
}

void WebSocketConversation::sendToolResult(const QString& callId, const QString& result, bool isError) {
    sendJson({{"type", "client_tool_result"},
              {"tool_call_id", callId},
              {"result", result},
              {"is_error", isError}});
}

void WebSocketConversation::sendAudio(const QByteArray& pcm) {
    // An open socket is not enough: audio is held back until the service has sent its metadata
    // event.
    if (m_ready)
        sendJson({{"user_audio_chunk", QString::fromLatin1(pcm.toBase64())}});
}

void WebSocketConversation::onText(const QString& text) {
    // Text that is not a JSON object gives an empty object, hence an empty type that matches no
    // branch and is ignored.
    const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = event.value("type").toString();
    if (type == u"conversation_initiation_metadata") {
        m_connectTimer.stop();
        // A repeated metadata event must not emit connected() twice for one conversation.
        if (!m_ready) {
            m_ready = true;
            emit connected();
        }
    } else if (type == u"ping") {
        // The reply echoes the ping's own event_id unchanged, whatever its JSON type.
        sendJson({{"type", "pong"}, {"event_id", event.value("ping_event").toObject().value("event_id")}});
    } else if (type == u"audio") {
        const QByteArray base64 =
            event.value("audio_event").toObject().value("audio_base_64").toString().toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(base64);
        if (decoded && !decoded.decoded.isEmpty())
            emit agentAudio(decoded.decoded);
    } else if (type == u"interruption") {
        emit interrupted();
    } else if (type == u"client_tool_call") {
        const QJsonObject call = event.value("client_tool_call").toObject();
        const QString id = call.value("tool_call_id").toString();
        const QString name = call.value("tool_name").toString();
        // A call without an id could not be answered, since the result is matched by tool_call_id.
        // Missing parameters arrive as an empty object.
        if (!id.isEmpty() && !name.isEmpty())
            emit toolCall(id, name, call.value("parameters").toObject());
    }
    // Transcripts, agent responses and other events are not used.
}

} // namespace tandry::voice
