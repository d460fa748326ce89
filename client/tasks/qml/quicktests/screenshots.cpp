// Renders the task list, a new task and one task's details in the light and dark themes, at the smallest
// window and a large one, to PNG files under the build tree, for people to look at.
#include "screenshot_runner.h"
#include "tasks_fixture.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TasksPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();
    tandry::testing::TasksFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("list"), QStringLiteral("new"), QStringLiteral("view"),
                  QStringLiteral("list-unsaved"), QStringLiteral("view-unsaved")};
    run.fixture = &fixture;
    run.desktop = QSize(800, 600);
    run.narrow = QSize(1400, 1000);
    return tandry::screenshots::renderScenes(run);
}
