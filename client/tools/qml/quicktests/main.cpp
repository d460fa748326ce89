#include "screen_test_setup.h"
#include "tools_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

struct Setup : tandry::testing::ScreenTestSetupFor<tandry::testing::ToolsFixture> {
    Setup()
        : ScreenTestSetupFor({.failOnWarningsFrom = "the tool views"}) {}
};

QUICK_TEST_MAIN_WITH_SETUP(tools, Setup)
