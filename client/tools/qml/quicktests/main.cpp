/*
 * Starts the QML tests named tools over ToolsFixture; the plugins are imported by macro because
 * statically linked ones need an explicit reference.
 */
#include "quick_test_gate.h"
#include "screen_test_setup.h"
#include "tools_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::ToolsFixture>;

TANDRY_QUICK_TEST_MAIN(tools, Setup)
