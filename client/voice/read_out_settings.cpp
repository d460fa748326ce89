/*
 * Turns the device's stored settings into the options a read-out uses, and decides whether a fresh
 * reply is spoken. Each setting is checked for its JSON type, so a missing or mistyped entry falls
 * back to its default.
 */
#include "voice/read_out_settings.h"

#include "store/storage.h"
#include "voice/voice_mode_manager.h"

#include <algorithm>

namespace tandry::voice {

// A stored speed of 3 becomes 2.0 and 0.2 becomes 0.5; a stored length of -5 becomes 0.
ReadOutOptions readOutOptions(const Storage& storage) {
    const LocalSettings& settings = storage.state().localSettings;
    ReadOutOptions options;
    const QJsonValue speed = settings.value(QStringLiteral("ttsSpeed"));
    if (speed.isDouble())
        options.speed = std::clamp(speed.toDouble(), 0.5, 2.0);
    const QJsonValue skip = settings.value(QStringLiteral("ttsSkipCodeBlocks"));
    options.skipCodeBlocks = skip.isBool() ? skip.toBool() : true;
    const QJsonValue length = settings.value(QStringLiteral("ttsMaxLength"));
    // A damaged document may hold any number: keep it to what an int holds.
    options.maxLength = length.isDouble() ? int(std::clamp(length.toDouble(), 0.0, 1e9)) : 2000;
    const QString voiceId = settings.value(QStringLiteral("ttsVoiceId")).toString();
    options.voiceId = voiceId.isEmpty() ? QString::fromLatin1(kMaxVoiceId) : voiceId;
    return options;
}

bool readNewReply(VoiceModeManager& reader, const Storage& storage, const QString& text,
                  const QString& messageId, const QString& sessionId) {
    // The same options object feeds both the check and the reader, so one reply is judged and
    // spoken under the same settings.
    const ReadOutOptions options = readOutOptions(storage);
    if (!storage.state().localSettings.flag(QStringLiteral("ttsAutoPlay")) ||
        !shouldReadMessage(text, options))
        return false;
    reader.speak(text, messageId, sessionId, options);
    return true;
}

} // namespace tandry::voice
