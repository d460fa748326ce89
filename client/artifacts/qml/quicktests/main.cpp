/*
 * Runs the artifact QML tests on top of ArtifactsFixture, with the static QML plugins they need
 * linked in.
 */
#include "artifacts_fixture.h"
#include "screen_test_setup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

using Setup = tandry::testing::ScreenTestSetupFor<tandry::testing::ArtifactsFixture>;

QUICK_TEST_MAIN_WITH_SETUP(artifacts, Setup)
