#include "voice/voice_runtime.h"

#include "store/storage.h"
#include "voice/languages.h"

namespace tandry::voice {

ReadOutOptions readOutOptions(const Storage& storage) {
    const Settings& settings = storage.state().settings;
    ReadOutOptions options;
    const QJsonValue speed = settings.value(QStringLiteral("ttsSpeed"));
    if (speed.isDouble())
        options.speed = std::clamp(speed.toDouble(), 0.5, 2.0);
    const QJsonValue skip = settings.value(QStringLiteral("ttsSkipCodeBlocks"));
    options.skipCodeBlocks = skip.isBool() ? skip.toBool() : true;
    const QJsonValue length = settings.value(QStringLiteral("ttsMaxLength"));
    options.maxLength = length.isDouble() ? int(length.toDouble()) : 2000;
    const QString voiceId = settings.value(QStringLiteral("ttsVoiceId")).toString();
    options.voiceId = voiceId.isEmpty() ? QString::fromLatin1(kMaxVoiceId) : voiceId;
    return options;
}

VoiceRuntime::VoiceRuntime(Storage& storage, Sync& sync, QNetworkAccessManager& network, VoiceConfig config,
                           QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_conversation(config.service)
    , m_speech(network, config.service) {
    m_assistant = std::make_unique<VoiceAssistant>(VoiceAssistant::Parts{
        &storage, &sync, &m_conversation, &m_microphone, &m_speaker, config.agents, {}});
    m_reader = std::make_unique<VoiceModeManager>(m_speech, m_clips,
                                                  [&storage] { return storage.realtimeStatus(); });
    m_reader->setApiKey(config.key);
    m_voices = std::make_unique<VoiceListModel>(*m_reader);
    connect(m_reader.get(), &VoiceModeManager::availableChanged, this,
            &VoiceRuntime::readAloudAvailableChanged);
}

VoiceRuntime::~VoiceRuntime() {
    shutDown();
}

void VoiceRuntime::readAloud(const QString& text, const QString& messageId, const QString& sessionId) {
    m_reader->speak(text, messageId, sessionId, readOutOptions(m_storage), true);
}

void VoiceRuntime::readNewReply(const QString& text, const QString& messageId, const QString& sessionId) {
    const ReadOutOptions options = readOutOptions(m_storage);
    if (!m_storage.state().settings.flag(QStringLiteral("ttsAutoPlay")) || !shouldReadMessage(text, options))
        return;
    m_reader->speak(text, messageId, sessionId, options);
}

QVariantList VoiceRuntime::languages() const {
    QVariantList rows;
    for (const Language& language : voice::languages())
        rows.append(QVariantMap{{"code", language.code.value_or(QString())},
                                {"name", languageDisplayName(language)}});
    return rows;
}

void VoiceRuntime::shutDown() {
    m_reader->stop();
    if (m_assistant->session().isStarted() || m_microphone.isOpen())
        m_assistant->stop();
}

} // namespace tandry::voice
