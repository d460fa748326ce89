#pragma once
// What every screen test program does besides its own set-up: a warning fails the run (a short list of Qt's
// own harmless notes aside), wherever it comes from (inside a test function, while a file loads, between
// files), and its engines reach no host but this machine. A test that expects a warning says so with
// ignoreWarning().
#include <QtQuickTest>

class QQmlEngine;

namespace tandry::testing {

// Qt's own notes that say nothing of the screens, which no gate fails on.
bool isHarmlessWarning(const QString& message);

// Runs the program's Qt Quick tests (as quick_test_main_with_setup does), then fails it when anything warned.
int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup);

// For every test engine: its network managers refuse every host but loopback (saying so in a warning). With
// TANDRY_TEST_INJECT_WARNING set it also prints a warning, to show that the program fails on one.
void prepareTestEngine(QQmlEngine& engine);

} // namespace tandry::testing

// QUICK_TEST_MAIN_WITH_SETUP with the gate above.
#define TANDRY_QUICK_TEST_MAIN(name, SetupClass)                                                             \
    int main(int argc, char** argv) {                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        SetupClass setup;                                                                                    \
        return tandry::testing::runQuickTests(argc, argv, #name, QUICK_TEST_SOURCE_DIR, &setup);             \
    }
