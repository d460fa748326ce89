#pragma once

#include "voice/read_out_rules.h"

#include <QString>

namespace tandry {
class Storage;
} // namespace tandry

namespace tandry::voice {

class VoiceModeManager;

// Read-out settings as this device's settings hold them.
ReadOutOptions readOutOptions(const Storage& storage);

// A new agent reply, read when this device reads replies by itself and the text is one to read; true when it
// was handed to the reader.
bool readNewReply(VoiceModeManager& reader, const Storage& storage, const QString& text,
                  const QString& messageId, const QString& sessionId);

} // namespace tandry::voice
