/*
 * Renders scenes to picture files and turns the outcome into an exit status. prepare() has to run
 * first, so that later warnings count; renderScenes() then gives each scene, size and theme a view
 * of its own, waits for it, saves it and hands the combined result to finish().
 */
#include "screenshot_runner.h"

#include "screenshot_checks.h"
#include "uicontext.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

namespace tandry::screenshots {

void prepare() {
    // Qt Quick Controls takes a style only before the first QML that imports it is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    countWarnings();
}

int skipWithoutStandIn() {
    qWarning("The stand-in server is not running: no pictures");
    return 0;
}

int renderScenes(const SceneRun& run) {
    QDir().mkpath(run.outputDir);
    FixedThemeSettings settings{QStringLiteral("light")};
    // Declared outside the loops, so that the context and its settings outlive the engine of each
    // view.
    UiContext context(settings);

    bool ok = true;
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("desktop"), run.desktop},
                                             {QStringLiteral("narrow"), run.narrow}};
    for (const QString& scene : run.scenes) {
        if (run.beforeScene)
            run.beforeScene(scene);
        for (const auto& [sizeName, size] : sizes) {
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                QQuickView view;
                context.install(*view.engine());
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.resize(size);
                if (run.load) {
                    run.load(view, scene, theme);
                } else {
                    // Initial properties are applied while the root object is created, so they
                    // have to be set before setSource().
                    view.setInitialProperties({{QStringLiteral("scene"), scene},
                                               {QStringLiteral("themeId"), theme},
                                               {run.fixtureProperty, QVariant::fromValue(run.fixture)}});
                    view.setSource(QUrl::fromLocalFile(run.scenesQml));
                }
                // A scene that fails to load ends the run at once with status 1; one that is not
                // ready within 20 seconds only marks it failed, and the remaining pictures are
                // still made.
                if (view.status() != QQuickView::Ready) {
                    qCritical("Scene %s did not load", qPrintable(scene));
                    return 1;
                }
                view.show();
                QQuickItem* root = view.rootObject();
                const auto ready = [&] {
                    return run.ready ? run.ready(root, scene) : root->property("ready").toBool();
                };
                if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor(ready, 20000)) {
                    qCritical("Scene %s never became ready", qPrintable(scene));
                    ok = false;
                    continue;
                }
                if (run.beforePicture)
                    run.beforePicture(root, scene);
                QTest::qWait(run.settleMs);
                // Scene "inbox" with the prefix "app-" at the narrow size in the dark theme
                // becomes "app-inbox-narrow-dark".
                const QString name =
                    run.picturePrefix + QStringLiteral("%1-%2-%3").arg(scene, sizeName, theme);
                // savePicture() stands left of && so that it still runs after an earlier failure.
                ok = savePicture(view, run.outputDir, name) && ok;
            }
        }
    }
    return finish(ok, run.outputDir);
}

} // namespace tandry::screenshots
