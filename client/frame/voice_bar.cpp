#include "frame/voice_bar.h"

#include <QFile>

namespace tandry::frame {

QString voiceBarSource(const QString& realtimeStatus, const std::function<bool(const QString&)>& exists) {
    if (realtimeStatus.isEmpty() || realtimeStatus == u"disconnected")
        return {};
    // A qrc URL names the resource ":/..." of the same path.
    const QString resource = voiceBarScreen.mid(3);
    const bool present = exists ? exists(resource) : QFile::exists(resource);
    return present ? voiceBarScreen : QString();
}

} // namespace tandry::frame
