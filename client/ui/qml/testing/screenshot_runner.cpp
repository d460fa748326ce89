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
    UiContext context(settings);

    bool ok = true;
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("desktop"), run.desktop},
                                             {QStringLiteral("narrow"), run.narrow}};
    for (const QString& scene : run.scenes) {
        for (const auto& [sizeName, size] : sizes) {
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                QQuickView view;
                context.install(*view.engine());
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                view.setInitialProperties({{QStringLiteral("scene"), scene},
                                           {QStringLiteral("themeId"), theme},
                                           {run.fixtureProperty, QVariant::fromValue(run.fixture)}});
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.resize(size);
                view.setSource(QUrl::fromLocalFile(run.scenesQml));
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
                QTest::qWait(run.settleMs);
                const QImage image = view.grabWindow();
                const QString name = QStringLiteral("%1-%2-%3").arg(scene, sizeName, theme);
                if (isBlank(image) || !image.save(QStringLiteral("%1/%2.png").arg(run.outputDir, name))) {
                    qCritical("No picture for %s", qPrintable(name));
                    ok = false;
                }
            }
        }
    }
    if (warningCount() > 0) {
        qCritical("%d warnings while rendering", warningCount());
        return 1;
    }
    qInfo("Pictures in %s", qPrintable(run.outputDir));
    return ok ? 0 : 1;
}

} // namespace tandry::screenshots
