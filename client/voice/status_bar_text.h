#pragma once

#include <QString>

namespace tandry::voice {

// The voice bar's words for a realtime status: "Connecting...", "Voice Assistant Active", "Connection Error"
// or "Voice Assistant"; empty while disconnected (the bar is hidden then).
QString statusBarText(const QString& status);
// Whether tapping the bar ends the conversation.
bool statusBarStops(const QString& status);
// Whether the bar offers to dismiss a failed start (back to no conversation) or to try it again.
bool statusBarFailed(const QString& status);

} // namespace tandry::voice
