#pragma once

#include "embeddedplayer.h"

#include <QFile>

#include <unistd.h>

// The tests' web engine, prepared as the program prepares it before the application object. Chromium's
// sandbox cannot start for root (CI runs so), and the tests then turn it off; the program never does.
inline void prepareTestWebEngine() {
    tandry::prepareEmbeddedPlayers();
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Whether this process has loaded the web engine's libraries.
inline bool webEngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}
