#include "live_fixture.h"
#include "quick_test_gate.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

// The message screen over a real sync engine signed in to the stand-in server.
using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::LiveFixture>;

TANDRY_QUICK_TEST_MAIN(tools_live, Setup)
