// Renders the new-session screen, both pickers and the machine screen in the light and dark themes,
// wide and narrow, to PNG files under the build tree, for people to look at. The screens run against the
// stand-in companion. Fails when QML reports a warning, a scene never loads or a picture comes out blank.
#include "machines_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MachinesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::MachinesFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("new"),     QStringLiteral("pick-machine"), QStringLiteral("pick-path"),
                  QStringLiteral("machine"), QStringLiteral("machine-end"),  QStringLiteral("new-worktree")};
    run.fixture = &fixture;
    run.beforeScene = [&](const QString& scene) {
        if (scene == u"new-worktree")
            fixture.enableExperiments(); // the last scene: the others show the screen without the option
    };
    return tandry::screenshots::renderScenes(run);
}
