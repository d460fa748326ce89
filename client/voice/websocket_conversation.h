#pragma once

#include "voice/conversation.h"

#include <QTimer>
#include <QUrl>

class QWebSocket;

namespace tandry::voice {

// The hosted agent's conversation over a WebSocket: JSON events, audio as base64 PCM at 16 kHz.
class WebSocketConversation : public Conversation {
    Q_OBJECT
public:
    // `service`: the voice service's address ("https://..." or "http://..." for a stand-in).
    explicit WebSocketConversation(QUrl service, QObject* parent = nullptr);
    ~WebSocketConversation() override;

    static QUrl conversationUrl(const QUrl& service, const QString& agentId);

    void start(const Start& start) override;
    void end() override;
    void sendUserMessage(const QString& text) override;
    void sendContextualUpdate(const QString& text) override;
    void sendToolResult(const QString& callId, const QString& result, bool isError) override;
    void sendAudio(const QByteArray& pcm) override;

    void setConnectTimeout(int ms) { m_connectTimeout = ms; }

protected:
    // One text frame of the service, as the socket hands it over (reachable so that a fixture can feed frames
    // without a socket).
    void onText(const QString& text);

private:
    void sendJson(const QJsonObject& object);
    void drop();

    QUrl m_service;
    QWebSocket* m_socket = nullptr;
    Start m_start;
    bool m_ready = false;
    bool m_ending = false;
    int m_connectTimeout = 15000;
    QTimer m_connectTimer;
};

} // namespace tandry::voice
