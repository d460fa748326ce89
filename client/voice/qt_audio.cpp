/*
 * Connects the microphone, the agent's speech and read-out clips to Qt Multimedia. Microphone data
 * goes out as signals as it arrives; speech goes the other way through a pending buffer that a
 * timer drains at the pace the sink accepts. Devices and players are created on demand and dropped
 * on close, so a null pointer means "not running" throughout. Handlers that would delete the
 * object emitting the signal put that work off to the event loop.
 */
#include "voice/qt_audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>

namespace tandry::voice {

namespace {

QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

QtMicrophone::QtMicrophone(QObject* parent)
    : Microphone(parent) {
}

QtMicrophone::~QtMicrophone() {
    close();
}

bool QtMicrophone::open() {
    // Opening twice is harmless: the running source is kept.
    if (m_source)
        return true;
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull() || !input.isFormatSupported(speechFormat()))
        return false;
    m_source = std::make_unique<QAudioSource>(input, speechFormat());
    m_source->setBufferSize(16000 * 2 / 5); // 200 ms
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        // Back to null, so isOpen() stays false and a later open() tries afresh.
        m_source.reset();
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, [this] {
        if (!m_device)
            return;
        const QByteArray pcm = m_device->readAll();
        if (!pcm.isEmpty())
            emit captured(pcm);
    });
    connect(m_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // Only a stop with an error counts as losing the device.
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            // Handled after this signal returns: closing deletes the source that is emitting it.
            QTimer::singleShot(0, this, [this] {
                close();
                emit lost(QStringLiteral("The microphone was disconnected"));
            });
        }
    });
    return true;
}

void QtMicrophone::close() {
    if (!m_source)
        return;
    // Disconnected before stopping, so that a deliberate close is not reported as a lost
    // microphone.
    m_source->disconnect(this);
    if (m_device)
        m_device->disconnect(this);
    m_source->stop();
    m_source.reset();
    m_device.clear();
}

QtSpeechPlayer::QtSpeechPlayer(QObject* parent)
    : SpeechPlayer(parent) {
}

QtSpeechPlayer::~QtSpeechPlayer() {
    close();
}

void QtSpeechPlayer::play(const QByteArray& pcm) {
    // The sink opens with the first chunk, also after close(). Without an output device the chunk
    // is dropped, not queued.
    if (!m_sink) {
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull())
            return;
        m_sink = std::make_unique<QAudioSink>(output, speechFormat());
        m_device = m_sink->start();
        if (!m_device) {
            m_sink.reset();
            return;
        }
    }
    m_pending += pcm;
    pump();
}

void QtSpeechPlayer::pump() {
    if (!m_sink || !m_device || m_pending.isEmpty())
        return;
    // Writes no more than the sink has room for; the rest stays in m_pending and is tried again
    // after 20 ms, which is 640 bytes of this format.
    const qint64 written =
        m_device->write(m_pending.constData(), std::min<qint64>(m_pending.size(), m_sink->bytesFree()));
    if (written > 0)
        m_pending.remove(0, written);
    if (!m_pending.isEmpty())
        QTimer::singleShot(20, this, &QtSpeechPlayer::pump);
}

void QtSpeechPlayer::clear() {
    m_pending.clear();
    if (m_sink) {
        // Reset throws away audio the sink has already taken, which clearing m_pending alone would
        // leave playing. Restarting gives a new device for the next chunk.
        m_sink->reset();
        m_device = m_sink->start();
    }
}

void QtSpeechPlayer::close() {
    m_pending.clear();
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device.clear();
}

QtClipPlayer::QtClipPlayer(QObject* parent)
    : ClipPlayer(parent) {
}

QtClipPlayer::~QtClipPlayer() {
    release();
}

// The player goes first because it uses the output and the buffer through plain pointers.
// Disconnecting it beforehand keeps stop() from setting off the handlers below.
void QtClipPlayer::release() {
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
    }
    m_player.reset();
    m_output.reset();
    m_buffer.reset();
}

void QtClipPlayer::play(const QByteArray& mpeg, double speed) {
    // A clip still playing is cut off without finished() or failed().
    release();
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(mpeg);
    m_buffer->open(QIODevice::ReadOnly);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    QTimer::singleShot(0, this, [this] {
                        release();
                        emit finished();
                    });
            });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) {
                // The text is captured by copy, as the signal's reference may not outlive the
                // emission.
                QTimer::singleShot(0, this, [this, text] {
                    release();
                    emit failed(text);
                });
            });
    // The data comes from the buffer; the URL only hints at the format.
    m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("audio.mp3")));
    m_player->setPlaybackRate(speed);
    m_player->play();
}

void QtClipPlayer::stop() {
    release();
}

void QtClipPlayer::pause() {
    if (m_player)
        m_player->pause();
}

void QtClipPlayer::resume() {
    if (m_player)
        m_player->play();
}

} // namespace tandry::voice
