/*
 * Builds the voice objects and connects them: the assistant gets the conversation and audio
 * devices, the reader gets the speech service and clip player, and the voice list and reply reader
 * work through that reader. They hold references to one another and to the storage, which
 * therefore has to outlive this object. shutDown() silences the reader and then the assistant, and
 * also runs on destruction.
 */
#include "voice/voice_runtime.h"

#include "rooms/dispatch.h"
#include "rooms/rooms_client.h"
#include "store/storage.h"
#include "voice/languages.h"

namespace tandry::voice {

VoiceRuntime::VoiceRuntime(Storage& storage, Sync& sync, QNetworkAccessManager& network, VoiceConfig config,
                           RoomsClient* rooms,
                           std::function<void(const QString& event, const QVariantMap& properties)> track,
                           QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_conversation(config.service)
    , m_speech(network, config.service) {
    m_assistant = std::make_unique<VoiceAssistant>(VoiceAssistant::Parts{
        &storage, &sync, &m_conversation, &m_microphone, &m_speaker, config.agents, std::move(track)});
    // The reader asks for the status on each unforced speak(), so replies stay unread while a
    // conversation is connecting or connected.
    m_reader = std::make_unique<VoiceModeManager>(m_speech, m_clips,
                                                  [&storage] { return storage.realtimeStatus(); });
    m_reader->setApiKey(config.key);
    m_voices = std::make_unique<VoiceListModel>(*m_reader);
    m_replies = std::make_unique<ReplyReadOut>(
        storage, [this](const QString& text, const QString& messageId, const QString& sessionId) {
            return readNewReply(*m_reader, m_storage, text, messageId, sessionId);
        });
    // Without Rooms m_rooms stays null. With it, the client is started on demand, and a text is
    // sent only once it runs.
    if (rooms) {
        m_rooms =
            std::make_unique<RoomsVoice>(m_assistant->session(), m_assistant->roomsSend(), rooms->storage(),
                                         [rooms](const QString& threadId, const QString& text) {
                                             if (rooms->started() || rooms->start())
                                                 rooms->service().dispatch().send(threadId, text);
                                         });
    }
    connect(m_reader.get(), &VoiceModeManager::availableChanged, this,
            &VoiceRuntime::readAloudAvailableChanged);
}

VoiceRuntime::~VoiceRuntime() {
    shutDown();
}

void VoiceRuntime::readAloud(const QString& text, const QString& messageId, const QString& sessionId) {
    // true forces the reading past the check for a running conversation.
    m_reader->speak(text, messageId, sessionId, readOutOptions(m_storage), true);
}

QVariantList VoiceRuntime::languages() const {
    QVariantList rows;
    // Qualified because a plain languages() would find this member function itself.
    for (const Language& language : voice::languages())
        rows.append(QVariantMap{{"code", language.code.value_or(QString())},
                                {"name", languageDisplayName(language)}});
    return rows;
}

void VoiceRuntime::shutDown() {
    m_reader->stop();
    // An open microphone counts too, so it is released even when no conversation has started.
    if (m_assistant->session().isStarted() || m_microphone.isOpen())
        m_assistant->stop();
}

} // namespace tandry::voice
