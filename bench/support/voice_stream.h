#pragma once

#include "voice/audio_devices.h"
#include "voice/threaded_microphone.h"
#include "voice/voice_session.h"
#include "voice/websocket_conversation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <memory>

namespace bench {

constexpr int kAudioChunkMs = 100;
constexpr int kAudioChunkBytes = 16000 * 2 * kAudioChunkMs / 1000; // 16 kHz mono 16-bit

// The hosted voice agent on loopback, on a thread of its own (the real one is on another machine): it answers
// the conversation's start, then speaks 100 ms of audio every 100 ms and counts the microphone chunks it
// hears.
class LoopbackVoiceService {
public:
    LoopbackVoiceService() {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_server =
                    new QWebSocketServer(QStringLiteral("voice"), QWebSocketServer::NonSecureMode, m_context);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QWebSocketServer::newConnection, m_context, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackVoiceService() {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    int heard() const { return m_heard; }
    int spoken() const { return m_spoken; }

private:
    void accept() {
        QWebSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        auto* speech = new QTimer(socket);
        speech->setInterval(kAudioChunkMs);
        const QString audio = QString::fromLatin1(QByteArray(kAudioChunkBytes, '\x11').toBase64());
        QObject::connect(speech, &QTimer::timeout, socket, [this, socket, audio] {
            socket->sendTextMessage(
                QStringLiteral("{\"type\":\"audio\",\"audio_event\":{\"audio_base_64\":\"") + audio +
                QStringLiteral("\",\"event_id\":1}}"));
            ++m_spoken;
        });
        QObject::connect(
            socket, &QWebSocket::textMessageReceived, socket, [this, socket, speech](const QString& text) {
                const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
                if (event.contains(QStringLiteral("user_audio_chunk")))
                    ++m_heard;
                else if (event.value(QStringLiteral("type")).toString() ==
                         u"conversation_initiation_client_data") {
                    socket->sendTextMessage(QStringLiteral("{\"type\":\"conversation_initiation_metadata\","
                                                           "\"conversation_initiation_metadata_event\":"
                                                           "{\"conversation_id\":\"bench\"}}"));
                    speech->start();
                }
            });
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    QWebSocketServer* m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_heard{0};
    std::atomic<int> m_spoken{0};
};

// A microphone that hears a steady tone: one 100 ms chunk every 100 ms, from the thread it runs on.
class ToneSource : public tandry::voice::Microphone {
public:
    bool open() override {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(kAudioChunkMs);
        QObject::connect(m_timer.get(), &QTimer::timeout, this,
                         [this] { emit captured(QByteArray(kAudioChunkBytes, '\x22')); });
        m_timer->start();
        return true;
    }
    void close() override { m_timer.reset(); }
    bool isOpen() const override { return m_timer != nullptr; }

private:
    std::unique_ptr<QTimer> m_timer;
};

// The agent's speech taken and dropped, as a sound device takes it.
class SilentSpeaker : public tandry::voice::SpeechPlayer {
public:
    void play(const QByteArray& pcm) override { m_bytes += pcm.size(); }
    void clear() override {}
    void close() override {}

private:
    qint64 m_bytes = 0;
};

// A per-session voice conversation streaming audio both ways through the program's own conversation client,
// microphone thread and session, against the loopback service.
class VoiceStream {
public:
    VoiceStream()
        : m_conversation(m_service.url())
        , m_microphone([] { return std::make_unique<ToneSource>(); }) {
        tandry::voice::VoiceSession::Dependencies deps;
        deps.conversation = &m_conversation;
        deps.microphone = &m_microphone;
        deps.player = &m_speaker;
        deps.agents = {QStringLiteral("agent_0000000000000000000000000000"), {}};
        m_session = std::make_unique<tandry::voice::VoiceSession>(deps);
    }
    ~VoiceStream() { m_session->stopRealtimeSession(); }

    // Starts the conversation and waits until audio flows both ways; false when it never does.
    bool start() {
        m_session->startRealtimeSession(QStringLiteral("s1"));
        QElapsedTimer limit;
        limit.start();
        while ((m_service.heard() < 2 || m_service.spoken() < 2) && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_session->status() == u"connected" && m_service.heard() >= 2;
    }
    int heard() const { return m_service.heard(); }
    int spoken() const { return m_service.spoken(); }

private:
    LoopbackVoiceService m_service;
    tandry::voice::WebSocketConversation m_conversation;
    tandry::voice::ThreadedMicrophone m_microphone;
    SilentSpeaker m_speaker;
    std::unique_ptr<tandry::voice::VoiceSession> m_session;
};

} // namespace bench
