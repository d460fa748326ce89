// Renders the composer in its states (idle with a status, suggestions open, attachments and a context
// warning, the settings panel, a new-session composer with chips) in the light and dark themes, wide and
// narrow, to PNG files under the build tree for people to look at. Fails when QML reports a warning or a
// picture is blank.
#include "composer_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::ComposerFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("idle"),        QStringLiteral("suggestions"), QStringLiteral("files"),
                  QStringLiteral("attachments"), QStringLiteral("settings"),    QStringLiteral("new-session"),
                  QStringLiteral("keyboard")};
    run.fixture = &fixture;
    run.fixtureProperty = QStringLiteral("fixture");
    run.desktop = QSize(1000, 640);
    run.narrow = QSize(420, 640);
    run.settleMs = 200; // let pictures and the panel settle
    return tandry::screenshots::renderScenes(run);
}
