#include "rooms_fixture.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_RoomsPlugin)

struct Setup : tandry::testing::ScreenTestSetupFor<tandry::testing::RoomsScreenFixture> {
    Setup()
        : ScreenTestSetupFor({.failOnWarningsFrom = "the Rooms screens"}) {}
};

QUICK_TEST_MAIN_WITH_SETUP(rooms, Setup)
