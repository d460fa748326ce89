#pragma once

#include <QByteArray>
#include <QGuiApplication>

namespace bench {

// The Qt GUI application that benches of screens need, made once per program: offscreen unless a platform is
// named, with the Basic controls style.
inline void ensureGuiApplication(const char* programName) {
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    static QGuiApplication app(argc, argv);
}

} // namespace bench
