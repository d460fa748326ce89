/*
 * Runs the agents QML tests against AgentsFixture. The QML modules are linked statically, so their
 * plugins must be imported here by name.
 */
#include "agents_fixture.h"
#include "quick_test_gate.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_AgentsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::AgentsFixture>;

TANDRY_QUICK_TEST_MAIN(agents, Setup)
