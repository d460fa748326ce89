// Renders a long diff (3,000 lines, a change every 40) scrolled to its middle, in a window of 800 x 600 and
// 1440 x 900, light and dark, to PNG files under the build tree: long-<light|dark>-<size>.png. Only the rows
// in view are made there; they must draw as the whole diff would. Fails when QML reports any warning or a
// picture comes out blank.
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
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    tandry::FixedThemeSettings settings;
    tandry::UiContext context(settings);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    context.install(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(DIFF_QML)));
    if (view.status() != QQuickView::Ready) {
        qCritical("The diff did not load");
        return 1;
    }
    QQuickItem* root = view.rootObject();
    bool ok = true;
    for (const QSize size : {QSize(800, 600), QSize(1440, 900)}) {
        view.resize(size);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view) ||
            !QTest::qWaitFor([root] { return root->property("ready").toBool(); }, 20000)) {
            qCritical("The diff was never drawn");
            return 1;
        }
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            root->setProperty("themeId", theme);
            QTest::qWait(300);
            ok = tandry::screenshots::savePicture(
                     view, QStringLiteral(SCREENSHOT_DIR),
                     QStringLiteral("long-%1-%2x%3").arg(theme).arg(size.width()).arg(size.height())) &&
                 ok;
        }
    }
    return tandry::screenshots::finish(ok, QStringLiteral(SCREENSHOT_DIR));
}
