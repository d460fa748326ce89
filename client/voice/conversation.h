#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace tandry::voice {

// One conversation with the hosted voice agent: the transport behind the voice session.
class Conversation : public QObject {
    Q_OBJECT
public:
    struct Start {
        QString agentId;
        QJsonObject dynamicVariables;
        QString language; // the agent language override; empty: none
    };
    using QObject::QObject;

    virtual void start(const Start& start) = 0;
    virtual void end() = 0;
    virtual void sendUserMessage(const QString& text) = 0;
    virtual void sendContextualUpdate(const QString& text) = 0;
    virtual void sendToolResult(const QString& callId, const QString& result, bool isError) = 0;
    // 16 kHz mono signed 16-bit PCM from the microphone.
    virtual void sendAudio(const QByteArray& pcm) = 0;

signals:
    void connected();
    void disconnected();
    void failed(const QString& message);
    void toolCall(const QString& callId, const QString& name, const QJsonObject& parameters);
    // 16 kHz mono signed 16-bit PCM to play.
    void agentAudio(const QByteArray& pcm);
    // The user spoke over the agent: what is still to play is dropped.
    void interrupted();
};

} // namespace tandry::voice
