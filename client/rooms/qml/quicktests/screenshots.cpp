// Renders every Rooms screen in the light and dark themes, at 800x600 and large, to PNG files under the build
// tree, for people to look at. Fails when QML reports a warning, a scene never loads or a picture is blank.
#include "rooms_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_RoomsPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::RoomsScreenFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {"conversation", "thread",  "empty",       "long",         "search",
                  "automations",  "audit",   "new-agent",   "edit-agent",   "new-channel",
                  "edit-channel", "profile", "teams",       "team-editor",  "workflow-editor",
                  "memory",       "video",   "pinned-drag", "avatar-picker"};
    fixture.setProperty("online", false); // pictures of what is seeded, with no sync in between
    run.fixture = &fixture;
    run.desktop = {1400, 900};
    run.narrow = {800, 600};
    return tandry::screenshots::renderScenes(run);
}
