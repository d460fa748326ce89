// Renders the session info screen (owner, its sharing part, guest), the join screen and the recent-sessions
// screen in the light and dark themes, wide and narrow, to PNG files under the build tree, for people to look
// at. Fails when QML reports a warning, a scene never loads or a picture comes out blank.
#include "screenshot_runner.h"
#include "session_info_fixture.h"

#include <QGuiApplication>
#include <QLocale>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tandry::screenshots::prepare();

    tandry::testing::SessionInfoFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("info"),     QStringLiteral("info-sharing"), QStringLiteral("info-guest"),
                  QStringLiteral("info-end"), QStringLiteral("join"),         QStringLiteral("join-invalid"),
                  QStringLiteral("history")};
    run.fixture = &fixture;
    run.fixtureProperty = QStringLiteral("fixture");
    run.settleMs = 250; // let rows, icons and scrolling settle
    return tandry::screenshots::renderScenes(run);
}
