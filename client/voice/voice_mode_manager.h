#pragma once

#include "voice/clip_player.h"
#include "voice/read_out_rules.h"
#include "voice/speech_service.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace tandry::voice {

// The one reader of agent replies: speaks one message at a time and queues the rest; silent while a realtime
// conversation runs unless asked explicitly. The service key is handed over at start and only ever goes into
// the provider's request header.
class VoiceModeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool speaking READ isSpeaking NOTIFY speakingChanged)
    Q_PROPERTY(QString speakingMessageId READ speakingMessageId NOTIFY speakingChanged)
    Q_PROPERTY(bool available READ hasKey NOTIFY availableChanged)
public:
    VoiceModeManager(SpeechService& service, ClipPlayer& player, std::function<QString()> realtimeStatus,
                     QObject* parent = nullptr);
    ~VoiceModeManager() override;

    void setApiKey(const QString& key);
    bool hasKey() const { return !m_key.isEmpty(); }

    void speak(const QString& text, const QString& messageId, const QString& sessionId,
               const ReadOutOptions& options, bool force = false);
    void speakNow(const QString& text, const QString& messageId, const ReadOutOptions& options);
    void stop();
    void pause();
    void resume();
    bool isSpeaking() const { return m_speaking; }
    QString speakingMessageId() const { return m_speaking ? m_messageId : QString(); }
    std::size_t queued() const { return m_queue.size(); }

    // The service's voices; throws std::runtime_error with the text for the settings screen.
    QCoro::Task<QJsonArray> availableVoices();

signals:
    void speakingChanged();
    void availableChanged();

private:
    struct Item {
        QString text;
        QString messageId;
        ReadOutOptions options;
    };
    void setSpeaking(bool speaking, const QString& messageId);
    void playNext();
    QCoro::Task<> fetchAndPlay(QString text, QString messageId, ReadOutOptions options, quint64 generation);

    SpeechService& m_service;
    ClipPlayer& m_player;
    std::function<QString()> m_realtimeStatus;
    QString m_key;
    bool m_speaking = false;
    QString m_messageId;
    QString m_sessionId;
    std::deque<Item> m_queue;
    QSet<QString> m_queuedIds;
    quint64 m_generation = 0; // a stop makes a fetch under way stale
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tandry::voice
