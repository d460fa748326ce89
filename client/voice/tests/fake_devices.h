#pragma once

#include "voice/audio_devices.h"
#include "voice/clip_player.h"
#include "voice/conversation.h"
#include "voice/speech_service.h"

#include <QStringList>
#include <stdexcept>

namespace tandry::voice::testing {

// Logs outgoing traffic as strings in one list, so the order across different kinds of message can
// be checked. No signals are raised by these methods.
class FakeConversation : public Conversation {
public:
    QList<Start> starts;
    QStringList sent; // "text: ...", "context: ...", "result id: ...", "audio n"
    int ends = 0;
    void start(const Start& start) override { starts << start; }
    void end() override { ++ends; }
    void sendUserMessage(const QString& text) override { sent << "text: " + text; }
    void sendContextualUpdate(const QString& text) override { sent << "context: " + text; }
    void sendToolResult(const QString& id, const QString& result, bool isError) override {
        sent << "result " + id + (isError ? " (error)" : "") + ": " + result;
    }
    void sendAudio(const QByteArray& pcm) override { sent << QString("audio %1").arg(pcm.size()); }
};

// Set `available` to false to make open() fail; `opens` counts failed attempts as well.
class FakeMicrophone : public Microphone {
public:
    bool available = true;
    bool opened = false;
    int opens = 0;
    bool open() override {
        ++opens;
        opened = available;
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void unplug() {
        // Cleared before the signal, so a directly connected handler already sees isOpen() as
        // false.
        opened = false;
        emit lost("Microphone disconnected");
    }
};

// Chunks are appended into one buffer. clear() empties it, while close() just counts and leaves
// the queued audio readable.
class FakeSpeechPlayer : public SpeechPlayer {
public:
    QByteArray queued;
    int clears = 0;
    int closes = 0;
    void play(const QByteArray& pcm) override { queued += pcm; }
    void clear() override {
        queued.clear();
        ++clears;
    }
    void close() override { ++closes; }
};

// `played` and `speeds` grow together, so the same index describes one clip. Playback does not end
// by itself: the test calls finish(), and stop() emits nothing.
class FakeClipPlayer : public ClipPlayer {
public:
    QList<QByteArray> played;
    QList<double> speeds;
    int stops = 0;
    void play(const QByteArray& mpeg, double speed) override {
        played << mpeg;
        speeds << speed;
    }
    void stop() override { ++stops; }
    void pause() override {}
    void resume() override {}
    void finish() { emit finished(); }
};

// Answers each request at once with "audio:" + text, or throws for texts listed in `failing`.
class FakeSpeech : public SpeechService {
public:
    QStringList requested;
    QStringList voiceIds;
    QStringList failing;
    QCoro::Task<QByteArray> synthesize(QString text, QString voiceId, QString key) override {
        // Recorded before the failure check, so failing texts appear in `requested` too. The text
        // "hi" yields the bytes "audio:hi".
        requested << text;
        voiceIds << voiceId;
        if (failing.contains(text))
            throw std::runtime_error("ElevenLabs API error: 500 - boom");
        co_return ("audio:" + text).toUtf8();
    }
    QCoro::Task<QJsonArray> voices(QString key) override { co_return QJsonArray{}; }
};

} // namespace tandry::voice::testing
