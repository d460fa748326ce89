/*
 * Runs the Qt Quick tests with ScreenFixture as their root; statically linked QML plugins are
 * imported by name so that the linker keeps them.
 */
#include "quick_test_gate.h"
#include "screen_fixture.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::ScreenFixture>;

TANDRY_QUICK_TEST_MAIN(files, Setup)
