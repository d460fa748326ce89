// Renders the diff view, the files screen and the file screen (diff, diff scrolled sideways, and text) in the
// light and dark themes, wide and narrow, to PNG files under the build tree, for people to look at. The
// screens run against the stand-in companion. Fails when QML reports a warning, a scene never loads or a
// picture comes out blank.
#include "screen_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::ScreenFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("diff"),
                  QStringLiteral("files"),
                  QStringLiteral("files-search"),
                  QStringLiteral("file-diff"),
                  QStringLiteral("file-diff-scrolled"),
                  QStringLiteral("file-text")};
    run.fixture = &fixture;
    return tandry::screenshots::renderScenes(run);
}
