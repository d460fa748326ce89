#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

namespace tandry {
class RoomsStorage;
} // namespace tandry

namespace tandry::voice {

class RoomsVoiceSend;
class VoiceSession;

// The Rooms voice agent's settings, kept in the Rooms document `rooms-voice-agent`.
struct RoomsVoiceConfig {
    QString name = QStringLiteral("Pebbo");
};
// The stored fields laid over the default.
RoomsVoiceConfig roomsVoiceConfig(const RoomsStorage& storage);
// The given fields laid over the stored ones.
void setRoomsVoiceConfig(RoomsStorage& storage, const QJsonObject& fields);

// The Rooms voice agent for the Rooms screen: started for one thread with the summary of every Rooms
// conversation, told again whenever that thread moves, and posting into the thread that is open.
class RoomsVoice : public QObject {
    Q_OBJECT
    // The conversation's status ("disconnected", "connecting", "connected" or "error").
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The thread the Rooms agent runs for; empty while no Rooms conversation runs.
    Q_PROPERTY(QString threadId READ threadId NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
public:
    // Sends the text as the user's message in the thread (the Rooms dispatch).
    using Post = std::function<void(const QString& threadId, const QString& text)>;
    RoomsVoice(VoiceSession& session, RoomsVoiceSend& send, RoomsStorage& storage, Post post,
               QObject* parent = nullptr);
    ~RoomsVoice() override;

    QString status() const;
    QString threadId() const;
    QString agentName() const;

    // The thread shown on the Rooms screen: what the agent posts goes there until it is closed.
    Q_INVOKABLE void openThread(const QString& threadId);
    Q_INVOKABLE void closeThread(const QString& threadId);
    // Starts the Rooms agent for the thread (ending any other conversation first).
    Q_INVOKABLE void start(const QString& threadId);
    Q_INVOKABLE void stop();
    // The microphone button: stops the agent when it runs for this thread, else starts it for this thread.
    Q_INVOKABLE void toggle(const QString& threadId);
    // A contextual update to the running conversation.
    void pushContext(const QString& text);

signals:
    void changed();

private:
    QString contextFor(const QString& threadId) const;
    // The bound thread's message count and last message id, which decide when the context is told again.
    QPair<int, QString> shapeOf(const QString& threadId) const;
    void onThreadsChanged(const QStringList& threadIds);

    VoiceSession& m_session;
    RoomsVoiceSend& m_send;
    RoomsStorage& m_storage;
    Post m_post;
    QString m_openThread;
    QPair<int, QString> m_told;
    int m_threadsListener = 0;
    int m_configListener = 0;
};

} // namespace tandry::voice
