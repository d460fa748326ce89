/*
 * Builds the rooms Qt Quick Test program, importing four static QML plugins and handing
 * RoomsScreenFixture to the shared screen setup.
 */
#include "quick_test_gate.h"
#include "rooms_fixture.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_RoomsPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::RoomsScreenFixture>;

TANDRY_QUICK_TEST_MAIN(rooms, Setup)
