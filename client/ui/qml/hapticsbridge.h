#pragma once

#include "ui/haptics.h"

#include <QObject>
#include <QQmlEngine>

namespace tandry {

// Touch feedback for QML: `Haptics.hapticsLight()`, `Haptics.hapticsError()`. Both do nothing on the desktop.
class HapticsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Haptics)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void hapticsLight() const { tandry::hapticsLight(); }
    Q_INVOKABLE void hapticsError() const { tandry::hapticsError(); }
};

} // namespace tandry
