#pragma once

#include "voice/audio_devices.h"
#include "voice/client_tools.h"
#include "voice/conversation.h"
#include "voice/outgoing_queue.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace tandry::voice {

// The hosted agents' ids, from the program's configuration.
struct VoiceAgents {
    QString sessionAgentId;
    QString roomsAgentId;
};

// The one voice conversation of the client: binds it to a session or a Rooms thread, holds its status
// ("disconnected", "connecting", "connected" or "error"), opens the microphone only while it runs, queues
// what is sent before it connects and answers the agent's tool calls.
class VoiceSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString sessionId READ currentSessionId NOTIFY bindingChanged)
public:
    struct Dependencies {
        Conversation* conversation = nullptr;
        Microphone* microphone = nullptr;
        SpeechPlayer* player = nullptr; // optional
        ClientTools* tools = nullptr;   // optional
        VoiceAgents agents;
        std::function<void(const QString& status)> statusChanged; // the store's realtime status
        // The dynamic variables of a per-session start: sessionName and threadContext for the session id.
        std::function<QJsonObject(const QString& sessionId, const QString& initialContext)> sessionVariables;
        std::function<QString()> languageCode; // the agent language override, empty for none
        std::function<void()> stopped;         // the hooks' voice-stopped
    };
    explicit VoiceSession(Dependencies dependencies, QObject* parent = nullptr);
    ~VoiceSession() override;

    QString status() const { return m_status; }
    bool isStarted() const { return m_started; }
    QString currentSessionId() const { return m_sessionId; }
    QString currentRoomsThreadId() const { return m_roomsThreadId; }

    void startRealtimeSession(const QString& sessionId, const QString& initialContext = {});
    void startRoomsRealtimeSession(const QString& threadId, const QString& agentName, const QString& context);
    // Ends the conversation and releases the microphone; also for sign-out and the window closing.
    void stopRealtimeSession();
    // Rebinds the tools to another session without telling the agent.
    void updateCurrentSessionId(const QString& sessionId);

    void sendTextMessage(const QString& text);
    void sendContextualUpdate(const QString& text);

    std::size_t queuedCount() const { return m_queue.size(); }

signals:
    void statusChanged();
    void bindingChanged();
    // Shown to the user when a conversation ends by itself ("Microphone disconnected", ...).
    void problem(const QString& message);

private:
    void setStatus(const QString& status);
    bool openMicrophone();
    void begin(const QString& agentId, const QJsonObject& variables, const QString& language);
    void onConnected();
    void onDisconnected();
    void onFailed(const QString& message);
    void onToolCall(const QString& callId, const QString& name, const QJsonObject& parameters);
    void send(OutgoingQueue::Kind kind, const QString& text);
    void releaseAudio();

    Dependencies m_deps;
    QString m_status = QStringLiteral("disconnected");
    bool m_started = false;
    QString m_sessionId;
    QString m_roomsThreadId;
    OutgoingQueue m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry::voice
