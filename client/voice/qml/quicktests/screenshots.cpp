// Renders the voice bar in each status, in both of its forms, light and dark, at 800 x 600 and 1440 x 900,
// to PNG files under the build tree. Fails when QML reports a warning or a picture comes out blank.
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_VoicePlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("connecting"), QStringLiteral("connected"), QStringLiteral("error"),
                  QStringLiteral("reconnecting")};
    run.desktop = QSize(1440, 900);
    run.narrow = QSize(800, 600);
    return tandry::screenshots::renderScenes(run);
}
