/*
 * Reads messages aloud one at a time. speak() filters a message and either queues it or hands it
 * to speakNow(), which marks it as being read and starts fetchAndPlay(); the end of a clip, or a
 * failure, clears the mark and moves on through playNext(). stop() drops everything and raises
 * m_generation, by which a fetch still under way notices that its result is no longer wanted.
 */
#include "voice/voice_mode_manager.h"

#include <stdexcept>

namespace tandry::voice {

VoiceModeManager::VoiceModeManager(SpeechService& service, ClipPlayer& player,
                                   std::function<QString()> realtimeStatus, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_player(player)
    , m_realtimeStatus(std::move(realtimeStatus)) {
    // The id is removed before setSpeaking() empties m_messageId. A message taken from the queue
    // keeps its id in m_queuedIds until this point.
    connect(&m_player, &ClipPlayer::finished, this, [this] {
        m_queuedIds.remove(m_messageId);
        setSpeaking(false, {});
        playNext();
    });
    connect(&m_player, &ClipPlayer::failed, this, [this](const QString&) {
        m_queuedIds.remove(m_messageId);
        setSpeaking(false, {});
        playNext();
    });
}

VoiceModeManager::~VoiceModeManager() {
    *m_alive = false;
}

// Signals only when a key appears or disappears; replacing one key by another stays quiet.
void VoiceModeManager::setApiKey(const QString& key) {
    const bool had = hasKey();
    m_key = key;
    if (had != hasKey())
        emit availableChanged();
}

void VoiceModeManager::setSpeaking(bool speaking, const QString& messageId) {
    m_speaking = speaking;
    m_messageId = messageId;
    emit speakingChanged();
}

void VoiceModeManager::speak(const QString& text, const QString& messageId, const QString& sessionId,
                             const ReadOutOptions& options, bool force) {
    // force lifts just this check: a forced message still waits its turn behind the one being
    // read.
    if (!force && m_realtimeStatus) {
        const QString status = m_realtimeStatus();
        if (status == u"connected" || status == u"connecting")
            return;
    }
    // A message of another session cuts off the current reading and its queue. stop() also empties
    // m_sessionId, so the new id is stored afterwards.
    if (!m_sessionId.isEmpty() && m_sessionId != sessionId)
        stop();
    m_sessionId = sessionId;
    if (m_key.isEmpty())
        return;
    if ((m_speaking && m_messageId == messageId) || m_queuedIds.contains(messageId))
        return;
    const QString prepared = prepareTextForTTS(text, options);
    // A text over the limit is skipped whole, not shortened; the length counted is that of the
    // prepared text.
    if (prepared.isEmpty() || prepared.size() > options.maxLength)
        return;
    if (m_speaking) {
        m_queue.push_back({prepared, messageId, options});
        m_queuedIds.insert(messageId);
        return;
    }
    speakNow(prepared, messageId, options);
}

void VoiceModeManager::speakNow(const QString& text, const QString& messageId,
                                const ReadOutOptions& options) {
    if (m_key.isEmpty())
        return;
    setSpeaking(true, messageId);
    fetchAndPlay(text, messageId, options, m_generation);
}

QCoro::Task<> VoiceModeManager::fetchAndPlay(QString text, QString messageId, ReadOutOptions options,
                                             quint64 generation) {
    // A copy of the flag, since the member is gone if the reader is destroyed during the fetch.
    // Text, id and options are taken by value for the same reason: the caller's references may not
    // last.
    const std::shared_ptr<bool> alive = m_alive;
    QByteArray audio;
    bool ok = true;
    try {
        audio = co_await m_service.synthesize(text, options.voiceId, m_key);
    } catch (const std::exception&) {
        ok = false; // read-out failures are silent: the message is simply not read
    }
    // The flag is tested first because the other two read members. A fetch begun in generation 4
    // finds 5 after a stop() and leaves the newer state alone.
    if (!*alive || generation != m_generation || m_messageId != messageId)
        co_return;
    if (!ok || audio.isEmpty()) {
        m_queuedIds.remove(messageId);
        setSpeaking(false, {});
        playNext();
        co_return;
    }
    m_player.play(audio, options.speed);
}

void VoiceModeManager::playNext() {
    if (m_speaking || m_queue.empty())
        return;
    const Item next = m_queue.front();
    m_queue.pop_front();
    speakNow(next.text, next.messageId, next.options);
}

void VoiceModeManager::stop() {
    ++m_generation;
    m_player.stop();
    m_queue.clear();
    m_queuedIds.clear();
    m_sessionId.clear();
    setSpeaking(false, {});
}

void VoiceModeManager::pause() {
    m_player.pause();
}

void VoiceModeManager::resume() {
    m_player.resume();
}

QCoro::Task<QJsonArray> VoiceModeManager::availableVoices() {
    // Inside a coroutine the exception reaches the caller when it awaits the task;
    // VoiceListModel::load() shows its text.
    if (m_key.isEmpty())
        throw std::runtime_error("ElevenLabs API key not configured. Please restart the app.");
    co_return co_await m_service.voices(m_key);
}

} // namespace tandry::voice
