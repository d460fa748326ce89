#include "screen_test_setup.h"
#include "session_info_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)

struct Setup : tandry::testing::ScreenTestSetupFor<tandry::testing::SessionInfoFixture> {
    Setup()
        : ScreenTestSetupFor({.englishLocale = true}) {}
};

QUICK_TEST_MAIN_WITH_SETUP(session_info, Setup)
