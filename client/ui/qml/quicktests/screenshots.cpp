// Renders every shared component in every theme to PNG files under the build tree, for people to look at:
//   theme-<id>.png          the whole gallery in one theme
//   component-<section>-<light|dark>.png
// Fails when QML reports any warning or a picture comes out blank.
#include "ui/themeregistry.h"
#include "uisetup.h"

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

namespace {

bool save(QQuickView& view, const QString& name) {
    QTest::qWait(40); // let deferred content appear and first frames settle
    return tandry::screenshots::savePicture(view, QStringLiteral(SCREENSHOT_DIR), name);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    QQuickView view;
    tandry::setUpUiEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
    if (view.status() != QQuickView::Ready) {
        qCritical("The gallery did not load");
        return 1;
    }
    view.show();
    QQuickItem* root = view.rootObject();
    if (!QTest::qWaitForWindowExposed(&view)) {
        qCritical("The gallery window was never shown");
        return 1;
    }
    QTest::qWait(100); // deferred content (switches) appears 10 ms after the first frame

    bool ok = true;
    for (const QString& id : tandry::themeIds()) {
        root->setProperty("themeId", id);
        ok = save(view, QStringLiteral("theme-") + id) && ok;
    }
    for (const QVariant& section : root->property("sections").toList()) {
        root->setProperty("only", section);
        for (const QString& id : {QStringLiteral("light"), QStringLiteral("dark")}) {
            root->setProperty("themeId", id);
            ok = save(view, QStringLiteral("component-%1-%2").arg(section.toString(), id)) && ok;
        }
    }
    return tandry::screenshots::finish(ok, QStringLiteral(SCREENSHOT_DIR));
}
