/*
 * Runs the session info Qt Quick tests with their fixture and the English locale option, importing
 * by name the static QML plugins that the screens use.
 */
#include "quick_test_gate.h"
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

TANDRY_QUICK_TEST_MAIN(session_info, Setup)
