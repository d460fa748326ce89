/*
 * Runs the developer screens' QML tests with DevFixture as their fixture.
 */
#include "dev_fixture.h"
#include "quick_test_gate.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Static plugins must be imported by name, or the linker may drop them and their QML modules fail
// to load.
Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DevPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::DevFixture>;

TANDRY_QUICK_TEST_MAIN(dev, Setup)
