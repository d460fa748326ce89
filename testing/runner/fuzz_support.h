#pragma once
// What the fuzz targets share: a check that stops the run where a property fails (libFuzzer keeps the input),
// and the Qt application the code under test needs, made once for the whole run.
#include <QCoreApplication>

#include <cstdlib>

namespace tandry::fuzz {

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

inline void startApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace tandry::fuzz
