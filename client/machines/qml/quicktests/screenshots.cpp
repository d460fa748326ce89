// Renders the new-session screen, both pickers and the machine screen in the light and dark themes,
// wide and narrow, to PNG files under the build tree, for people to look at. The screens run against the
// stand-in companion. Fails when QML reports a warning, a scene never loads or a picture comes out blank.
#include "machines_fixture.h"
#include "uicontext.h"

#include "screenshot_checks.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MachinesPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

using tandry::screenshots::isBlank;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    tandry::testing::MachinesFixture fixture;
    if (!fixture.available()) {
        qWarning("The stand-in server is not running: no pictures");
        return 0;
    }
    tandry::FixedThemeSettings settings{QStringLiteral("light")};
    tandry::UiContext context(settings);

    bool ok = true;
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("desktop"), QSize(1000, 720)},
                                             {QStringLiteral("narrow"), QSize(420, 760)}};
    for (const QString& scene :
         {QStringLiteral("new"), QStringLiteral("pick-machine"), QStringLiteral("pick-path"),
          QStringLiteral("machine"), QStringLiteral("machine-end"), QStringLiteral("new-worktree")}) {
        if (scene == u"new-worktree")
            fixture.enableExperiments(); // the last scene: the others show the screen without the option
        for (const auto& [sizeName, size] : sizes) {
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                QQuickView view;
                context.install(*view.engine());
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                view.setInitialProperties({{"scene", scene},
                                           {"themeId", theme},
                                           {"client", QVariant::fromValue<QObject*>(&fixture)}});
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.resize(size);
                view.setSource(QUrl::fromLocalFile(QStringLiteral(SCENES_DIR "/Scenes.qml")));
                if (view.status() != QQuickView::Ready) {
                    qCritical("The scenes did not load");
                    return 1;
                }
                view.show();
                QQuickItem* root = view.rootObject();
                if (!QTest::qWaitForWindowExposed(&view) ||
                    !QTest::qWaitFor([root] { return root->property("ready").toBool(); }, 20000)) {
                    qCritical("Scene %s never became ready", qPrintable(scene));
                    ok = false;
                    continue;
                }
                QTest::qWait(150); // let rows and icons settle
                const QImage image = view.grabWindow();
                const QString name = QStringLiteral("%1-%2-%3").arg(scene, sizeName, theme);
                if (isBlank(image) || !image.save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name))) {
                    qCritical("No picture for %s", qPrintable(name));
                    ok = false;
                }
            }
        }
    }
    if (tandry::screenshots::warningCount() > 0) {
        qCritical("%d warnings while rendering", tandry::screenshots::warningCount());
        return 1;
    }
    qInfo("Pictures in %s", SCREENSHOT_DIR);
    return ok ? 0 : 1;
}
