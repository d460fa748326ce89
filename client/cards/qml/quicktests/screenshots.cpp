// Renders the message and tool cards (a stand-in conversation, generic tool cards, both permission prompt
// styles, the question picker and the image viewer) in the light and dark themes, wide and narrow, to PNG
// files under the build tree, for people to look at. Fails when QML reports a warning, a scene never loads
// or a picture comes out blank.
#include "cards_fixture.h"
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();

    tandry::testing::CardsFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
    fixture.requestPermission(QStringLiteral("toolu_shot_run"), QStringLiteral("npm test"),
                              QStringLiteral("Run the tests, please. The **parser** changed."));
    if (!QTest::qWaitFor([&] { return fixture.permissionStatus("Bash", "npm test") == "pending"; }, 20000)) {
        qCritical("The permission request never arrived");
        return 1;
    }
    // A message written while the server refuses the channel: its bubble carries the "Not sent" mark.
    fixture.refuseChannel();
    if (!QTest::qWaitFor([&] { return fixture.channelStatus() == "error"; }, 20000)) {
        qCritical("The channel was never refused");
        return 1;
    }
    fixture.sendText(QStringLiteral("Also check the lint warnings."));
    // And one written while nothing could be kept on this device: "Not saved on this device".
    fixture.breakOutbox();
    fixture.sendText(QStringLiteral("And the type errors."));
    fixture.mendOutbox();
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("conversation"), QStringLiteral("tools"),     QStringLiteral("permissions"),
                  QStringLiteral("codex"),        QStringLiteral("questions"), QStringLiteral("viewer"),
                  QStringLiteral("unsent")};
    run.fixture = &fixture;
    run.desktop = QSize(1000, 1300);
    run.narrow = QSize(420, 1300);
    run.settleMs = 400; // let images decode and the viewer fade in
    return tandry::screenshots::renderScenes(run);
}
