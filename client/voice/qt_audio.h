#pragma once

#include "voice/audio_devices.h"
#include "voice/clip_player.h"

#include <QBuffer>
#include <QPointer>

#include <memory>

class QAudioOutput;
class QAudioSink;
class QAudioSource;
class QIODevice;
class QMediaPlayer;

namespace tandry::voice {

// The default input device through Qt Multimedia, at 16 kHz mono 16-bit. Captured audio arrives in chunks of
// about 100 ms, read in one go per notification so that the event loop does one small piece of work each
// time.
class QtMicrophone : public Microphone {
    Q_OBJECT
public:
    explicit QtMicrophone(QObject* parent = nullptr);
    ~QtMicrophone() override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_source != nullptr; }

private:
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
};

// The agent's speech through the default output device, 16 kHz mono 16-bit, pushed as it arrives.
class QtSpeechPlayer : public SpeechPlayer {
    Q_OBJECT
public:
    explicit QtSpeechPlayer(QObject* parent = nullptr);
    ~QtSpeechPlayer() override;
    void play(const QByteArray& pcm) override;
    void clear() override;
    void close() override;

private:
    void pump();
    std::unique_ptr<QAudioSink> m_sink;
    QPointer<QIODevice> m_device;
    QByteArray m_pending;
};

// A read-out clip (MPEG) through the default output device.
class QtClipPlayer : public ClipPlayer {
    Q_OBJECT
public:
    explicit QtClipPlayer(QObject* parent = nullptr);
    ~QtClipPlayer() override;
    void play(const QByteArray& mpeg, double speed) override;
    void stop() override;
    void pause() override;
    void resume() override;

private:
    void release();
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QBuffer> m_buffer;
};

} // namespace tandry::voice
