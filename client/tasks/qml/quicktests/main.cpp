/*
 * Runs the Qt Quick tests of the task screens against a TasksFixture, with the QML plugins they
 * import linked in.
 */
#include "quick_test_gate.h"
#include "screen_test_setup.h"
#include "tasks_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TasksPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::TasksFixture>;

TANDRY_QUICK_TEST_MAIN(tasks, Setup)
