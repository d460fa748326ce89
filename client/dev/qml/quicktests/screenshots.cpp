// Renders the developer screens (the test screen before and after a run, build constants with and without an
// app configuration) in the light and dark themes, at the smallest window and a large one, to PNG files under
// the build tree, for people to look at.
#include "screenshot_runner.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DevPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    tandry::screenshots::prepare();
    QObject noClient;
    tandry::screenshots::SceneRun run;
    run.scenesQml = QStringLiteral(SCENES_DIR "/Scenes.qml");
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.scenes = {QStringLiteral("index"),      QStringLiteral("idle"),     QStringLiteral("ran"),
                  QStringLiteral("logs"),       QStringLiteral("device"),   QStringLiteral("constants"),
                  QStringLiteral("configured"), QStringLiteral("list"),     QStringLiteral("typography"),
                  QStringLiteral("colors"),     QStringLiteral("messages"), QStringLiteral("inverted"),
                  QStringLiteral("tools"),      QStringLiteral("shimmer"),  QStringLiteral("multi"),
                  QStringLiteral("inputs"),     QStringLiteral("modal"),    QStringLiteral("styles"),
                  QStringLiteral("qr"),         QStringLiteral("todo")};
    run.fixture = &noClient;
    run.desktop = QSize(800, 600);
    run.narrow = QSize(1400, 1000);
    return tandry::screenshots::renderScenes(run);
}
