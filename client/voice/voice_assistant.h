#pragma once

#include "voice/client_tools.h"
#include "voice/store_tool_host.h"
#include "voice/voice_hooks.h"
#include "voice/voice_session.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace tandry {
class Storage;
class Sync;
} // namespace tandry

namespace tandry::voice {

// The voice assistant of one signed-in client: the conversation, its tools over the store and the sync
// engine, and the hooks that keep the agent informed. Lives as long as the client root; the conversation and
// microphone are handed in (the program's WebSocket and Qt Multimedia ones, or fakes in tests).
class VoiceAssistant : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY statusChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Whether a failed start for a session can be tried again (not one for Rooms, whose screen starts it).
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY statusChanged)
public:
    struct Parts {
        Storage* storage = nullptr;
        Sync* sync = nullptr;
        Conversation* conversation = nullptr;
        Microphone* microphone = nullptr;
        SpeechPlayer* player = nullptr;
        VoiceAgents agents;
        // The analytics events of the voice assistant ("permission_response", the microphone's three).
        std::function<void(const QString& event, const QVariantMap& properties)> track;
    };
    explicit VoiceAssistant(Parts parts, QObject* parent = nullptr);
    ~VoiceAssistant() override;

    QString status() const;
    QString sessionId() const { return m_session->currentSessionId(); }
    QString problem() const { return m_problem; }

    // Starts a conversation about the session when none runs (status "disconnected" or "error").
    Q_INVOKABLE bool startForSession(const QString& sessionId);
    // The session screen's microphone: starts a conversation about the session when none runs, ends a
    // connected one and leaves one that is still connecting alone. Records "voice_session_started" once the
    // conversation connects, "voice_session_stopped" when it ends it, and "voice_session_error" with
    // startFailed() when the start fails.
    Q_INVOKABLE void toggleForSession(const QString& sessionId);
    bool canRetry() const;
    // Starts the failed conversation again for the same session; false when there is none to retry.
    Q_INVOKABLE bool retry();
    // Ends the conversation, or leaves a failed one behind: the status goes back to "disconnected".
    Q_INVOKABLE void stop();
    Q_INVOKABLE void focusSession(const QString& sessionId);

    VoiceSession& session() { return *m_session; }
    VoiceHooks& hooks() { return *m_hooks; }
    RoomsVoiceSend& roomsSend() { return m_rooms; }
    ClientTools& tools() { return *m_tools; }

signals:
    void statusChanged();
    void problemChanged();
    // A start from the microphone ended in an error before the conversation connected.
    void startFailed(const QString& sessionId);

private:
    void track(const QString& event, const QVariantMap& properties = {});
    void settlePressedStart(const QString& problem);

    Parts m_parts;
    StoreToolHost m_host;
    RoomsVoiceSend m_rooms;
    std::unique_ptr<ClientTools> m_tools;
    std::unique_ptr<VoiceHooks> m_hooks;
    std::unique_ptr<VoiceSession> m_session;
    QString m_problem;
    QString m_retrySession; // the session of the last start for a session, until a Rooms start or a stop
    QString m_pressedStart; // the session of a start from the microphone, until it connects or fails
};

} // namespace tandry::voice
