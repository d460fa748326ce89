#pragma once

#include <QByteArray>
#include <QCoreApplication>

namespace bench {

// The Qt application the measured code needs (timers, event loop), made once per program.
inline void ensureApplication(const char* programName) {
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace bench
