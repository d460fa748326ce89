#pragma once

#include "voice/qt_audio.h"
#include "voice/read_out_settings.h"
#include "voice/reply_read_out.h"
#include "voice/rooms_voice.h"
#include "voice/speech_service.h"
#include "voice/threaded_microphone.h"
#include "voice/voice_assistant.h"
#include "voice/voice_config.h"
#include "voice/voice_list_model.h"
#include "voice/voice_mode_manager.h"
#include "voice/websocket_conversation.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;

namespace tandry {
class RoomsClient;
class Storage;
class Sync;
} // namespace tandry

namespace tandry::voice {

// The program's voice: the realtime assistant over the platform's microphone and speakers and the reader of
// replies, made from the configuration handed over at start. The microphone is released when a conversation
// ends, on shutDown() (sign-out, the window closing) and with this object.
class VoiceRuntime : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* assistant READ assistantObject CONSTANT)
    Q_PROPERTY(QObject* reader READ readerObject CONSTANT)
    // The voices of the read-out service, for the voice settings screen (load() fills it).
    Q_PROPERTY(QObject* voices READ voicesObject CONSTANT)
    // The Rooms voice agent (null without Rooms).
    Q_PROPERTY(QObject* rooms READ roomsObject CONSTANT)
    // [{code, name}]: the assistant's languages with their display names, auto-detect first (code "").
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(bool readAloudAvailable READ readAloudAvailable NOTIFY readAloudAvailableChanged)
public:
    // `track` receives the voice assistant's analytics events.
    VoiceRuntime(Storage& storage, Sync& sync, QNetworkAccessManager& network, VoiceConfig config,
                 RoomsClient* rooms = nullptr,
                 std::function<void(const QString& event, const QVariantMap& properties)> track = {},
                 QObject* parent = nullptr);
    ~VoiceRuntime() override;

    VoiceAssistant& assistant() { return *m_assistant; }
    VoiceModeManager& reader() { return *m_reader; }
    QObject* assistantObject() { return m_assistant.get(); }
    QObject* readerObject() { return m_reader.get(); }
    QObject* voicesObject() { return m_voices.get(); }
    QObject* roomsObject() { return m_rooms.get(); }
    QVariantList languages() const;
    bool readAloudAvailable() const { return m_reader->hasKey(); }

    // The read-aloud button of a message: read at once, even while the assistant talks.
    Q_INVOKABLE void readAloud(const QString& text, const QString& messageId, const QString& sessionId);
    // The session whose screen shows (empty for none): its new replies are read when read-out is on.
    Q_INVOKABLE void setShownSession(const QString& sessionId) { m_replies->setShownSession(sessionId); }
    Q_INVOKABLE void stopReading() { m_reader->stop(); }
    // A conversation about the session, when none runs.
    Q_INVOKABLE bool startForSession(const QString& sessionId) {
        return m_assistant->startForSession(sessionId);
    }
    // The session screen's microphone (see VoiceAssistant::toggleForSession).
    Q_INVOKABLE void toggleForSession(const QString& sessionId) { m_assistant->toggleForSession(sessionId); }
    Q_INVOKABLE void stop() { m_assistant->stop(); }
    Q_INVOKABLE void setApiKey(const QString& key) { m_reader->setApiKey(key); }
    Q_INVOKABLE void focusSession(const QString& sessionId) { m_assistant->focusSession(sessionId); }
    // Ends any conversation and any read-out and releases the audio devices.
    Q_INVOKABLE void shutDown();

signals:
    void readAloudAvailableChanged();

private:
    Storage& m_storage;
    // Captured on a thread of its own, off the GUI thread's frames.
    ThreadedMicrophone m_microphone{[] {
        return std::make_unique<QtMicrophone>();
    }};
    QtSpeechPlayer m_speaker;
    QtClipPlayer m_clips;
    WebSocketConversation m_conversation;
    ElevenLabsSpeech m_speech;
    std::unique_ptr<VoiceAssistant> m_assistant;
    std::unique_ptr<VoiceModeManager> m_reader;
    std::unique_ptr<VoiceListModel> m_voices;
    std::unique_ptr<ReplyReadOut> m_replies;
    std::unique_ptr<RoomsVoice> m_rooms;
};

} // namespace tandry::voice
