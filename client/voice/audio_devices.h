#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tandry::voice {

// The microphone while a conversation runs: 16 kHz mono signed 16-bit PCM.
class Microphone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when there is no input device or it cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

signals:
    void captured(const QByteArray& pcm);
    // The device went away while open; it is closed.
    void lost(const QString& message);
};

// Plays the agent's speech: 16 kHz mono signed 16-bit PCM chunks, in order.
class SpeechPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QByteArray& pcm) = 0;
    // Drops what is still to play.
    virtual void clear() = 0;
    virtual void close() = 0;
};

} // namespace tandry::voice
