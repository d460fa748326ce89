/*
 * Runs the settings screens' Quick Tests with SettingsFixture as their setup.
 */
#include "quick_test_gate.h"
#include "screen_test_setup.h"
#include "settings_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Statically linked QML plugins need an explicit import, or their modules may not be found.
Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::SettingsFixture>;

TANDRY_QUICK_TEST_MAIN(settings, Setup)
