// Renders the settings home and its screens in the light and dark themes, at 800x600 and at a large size,
// to PNG files under the build tree, for people to look at. The screens run against a stand-in account.
#include "screenshot_runner.h"
#include "settings_fixture.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::SettingsFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    fixture.setExperiments(true);
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("home"),
                  QStringLiteral("account"),
                  QStringLiteral("account-revealed"),
                  QStringLiteral("appearance"),
                  QStringLiteral("appearance-custom"),
                  QStringLiteral("features"),
                  QStringLiteral("language"),
                  QStringLiteral("voice"),
                  QStringLiteral("voice-language"),
                  QStringLiteral("voice-select"),
                  QStringLiteral("usage")};
    run.fixture = &fixture;
    run.desktop = QSize(1400, 1000);
    run.narrow = QSize(800, 600);
    return tandry::screenshots::renderScenes(run);
}
