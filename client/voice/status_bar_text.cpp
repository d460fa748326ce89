/*
 * Maps the realtime status string to the voice bar's text and to the flags that choose what the
 * bar offers.
 */
#include "voice/status_bar_text.h"

namespace tandry::voice {

QString statusBarText(const QString& status) {
    if (status.isEmpty() || status == u"disconnected")
        return {};
    if (status == u"connecting")
        return QStringLiteral("Connecting...");
    if (status == u"connected")
        return QStringLiteral("Voice Assistant Active");
    if (status == u"error")
        return QStringLiteral("Connection Error");
    // A status not listed above still gets a neutral label, so the bar stays visible for it.
    return QStringLiteral("Voice Assistant");
}

bool statusBarStops(const QString& status) {
    return status == u"connecting" || status == u"connected";
}

bool statusBarFailed(const QString& status) {
    return status == u"error";
}

} // namespace tandry::voice
