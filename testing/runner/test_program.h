// Force-included first into every Qt Test source of a test program (cmake/TandryTargets.cmake). One program
// holds the test classes of a whole folder, so QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN register
// their class under its source file's name instead of defining main; the program's main (test_program.cpp)
// runs the one class named on its command line, with the application object that its macro asked for.
#pragma once

#include <QtTest/qtest.h>

namespace tandry::testprogram {

using RunTestClass = int (*)(int argc, char* argv[]);

// Adds the class of `file` (its __FILE__) to the program; returns true, for a namespace-scope initialiser.
bool add(const char* file, const char* className, RunTestClass run);

} // namespace tandry::testprogram

// Qt's own body of main (QtTest/qtest.h), as a function of the source's own that the program's main calls.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    namespace {                                                                                              \
    int tandryRunTestClass(int argc, char* argv[]) {                                                         \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] const bool tandryTestClassAdded =                                                       \
        ::tandry::testprogram::add(__FILE__, #TestObject, &tandryRunTestClass);                              \
    }
