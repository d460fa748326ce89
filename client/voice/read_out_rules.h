#pragma once

#include <QString>

namespace tandry::voice {

// How a reply is read aloud (the read-out settings).
struct ReadOutOptions {
    double speed = 1.0; // 0.5 to 2.0
    bool skipCodeBlocks = true;
    int maxLength = 2000; // characters
    QString voiceId;
};

// The text as it is spoken: fenced blocks dropped (when skipped), inline marks stripped, file references
// said.
QString prepareTextForTTS(const QString& text, const ReadOutOptions& options = {});
// Whether a new reply is read aloud by itself.
bool shouldReadMessage(const QString& text, const ReadOutOptions& options = {});

} // namespace tandry::voice
