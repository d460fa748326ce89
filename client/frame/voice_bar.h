#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tandry::frame {

// The voice module's status bar, loaded by URL so that the frame builds and runs without it.
inline const QString voiceBarScreen = QStringLiteral("qrc:/qt/qml/Tandry/Voice/VoiceStatusBar.qml");

// The bar the main view shows for a realtime voice status: none while no conversation runs ("disconnected",
// or no status at all), else the voice module's bar when the program carries it (`exists` is asked about the
// resource path), else none.
QString voiceBarSource(const QString& realtimeStatus, const std::function<bool(const QString&)>& exists = {});

// The same rule for QML.
class VoiceBarRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString source(const QString& realtimeStatus) const { return voiceBarSource(realtimeStatus); }
};

} // namespace tandry::frame
