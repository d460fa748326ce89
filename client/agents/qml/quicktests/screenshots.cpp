// Renders the agents list, an agent chat, the gateway form and the Claude sign-in in the light and dark
// themes, at the smallest window (800x600) and a large one, to PNG files under the build tree, for people to
// look at.
#include "agents_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_AgentsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();
    tandry::testing::AgentsFixture fixture;
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("agents"), QStringLiteral("chat"), QStringLiteral("chat-empty-openclaw"),
                  QStringLiteral("gateway"), QStringLiteral("claude")};
    run.fixture = &fixture;
    run.desktop = QSize(1440, 900);
    run.narrow = QSize(800, 600);
    return tandry::screenshots::renderScenes(run);
}
