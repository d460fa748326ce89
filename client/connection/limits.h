#pragma once

#include <QString>
#include <QtGlobal>

namespace tandry {

// The most the client takes from a peer in one answer or one message. Whatever a peer sends past these is
// refused with an error ("The answer is larger than ... MB"); nothing grows without bound. Each is generous
// for real data, far above what the peers send today.
namespace limits {

inline constexpr qint64 kMiB = 1024 * 1024;

// One REST answer of the server: a long session's whole messages page (megabytes of ciphertext), an artifact
// with its body, the voice service's lists.
inline constexpr qint64 kRestAnswer = 256 * kMiB;
// A link preview: a title, a description and two addresses.
inline constexpr qint64 kPreviewAnswer = 1 * kMiB;
// An agent's answer to one message (its reply and tool calls), through the server's relay or straight from a
// gateway, and one message of an OpenClaw gateway.
inline constexpr qint64 kAgentAnswer = 64 * kMiB;
// One realtime-channel message: an update carrying a record with a big tool output.
inline constexpr qint64 kChannelMessage = 64 * kMiB;
// One message of the voice conversation: an audio chunk or a transcript.
inline constexpr qint64 kVoiceMessage = 16 * kMiB;
// The audio of one read-out (a reply of at most a few thousand characters).
inline constexpr qint64 kSpeechAudio = 32 * kMiB;
// An image shown from the network.
inline constexpr qint64 kImage = 32 * kMiB;
// The head (status line and headers) of an answer read on its own.
inline constexpr qint64 kAnswerHead = 64 * 1024;

} // namespace limits

// The error text of an answer refused for its size.
inline QString answerTooLargeText(qint64 limit) {
    return QStringLiteral("The answer is larger than %1 MB").arg(limit / limits::kMiB);
}

} // namespace tandry
