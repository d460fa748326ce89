// Renders the friends list, the user search (empty, with results, without) and profiles in each
// relationship, light and dark, at 800x600 and at a large size, to PNG files under the build tree.
#include "friends_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FriendsPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::FriendsFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {
        QStringLiteral("friends"),        QStringLiteral("search-empty"),  QStringLiteral("search-results"),
        QStringLiteral("search-none"),    QStringLiteral("user-friend"),   QStringLiteral("user-pending"),
        QStringLiteral("user-requested"), QStringLiteral("user-stranger"), QStringLiteral("user-missing")};
    run.fixture = &fixture;
    run.desktop = QSize(1400, 1000);
    run.narrow = QSize(800, 600);
    return tandry::screenshots::renderScenes(run);
}
