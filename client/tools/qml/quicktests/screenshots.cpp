// Renders every tool view in a card and the message screen for the full views, in the light and dark themes,
// wide and narrow, to PNG files under the build tree, for people to look at. Fails when QML reports a
// warning, a scene never draws or a picture comes out blank.
#include "screenshot_runner.h"
#include "tools_fixture.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::ToolsFixture fixture;
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    for (const QVariant& entry : fixture.cases()) {
        const QVariantMap map = entry.toMap();
        if (map.value("shot").toBool())
            run.scenes << map.value("name").toString();
    }
    run.fixture = &fixture;
    run.settleMs = 200; // let rows, diffs and icons settle
    return tandry::screenshots::renderScenes(run);
}
