// Renders the door's screens (link by QR code, secret key, server, terminal request, the scanner) in the
// light and dark themes, at 800x600 and large, to PNG files under the build tree, for people to look at.
#include "account_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_AccountPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::AccountFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("restore"),
                  QStringLiteral("restore-manual"),
                  QStringLiteral("server"),
                  QStringLiteral("terminal"),
                  QStringLiteral("terminal-full-access"),
                  QStringLiteral("terminal-connect"),
                  QStringLiteral("link-device")};
    run.fixture = &fixture;
    run.desktop = QSize(800, 600);
    run.narrow = QSize(1400, 1000);
    return tandry::screenshots::renderScenes(run);
}
