#pragma once

#include <QByteArray>
#include <QGuiApplication>

namespace bench {

// The Qt GUI application that benches of screens need, made once per program: offscreen unless a platform is
// named, with the Basic controls style. It is never destroyed: as a static it would go at exit after Qt's own
// globals that were made after it (the controls' theme then frees fonts whose engines are already gone).
inline void ensureGuiApplication(const char* programName) {
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    Q_UNUSED(app)
}

} // namespace bench
