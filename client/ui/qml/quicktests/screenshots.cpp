// Renders every shared component in every theme to PNG files under the build tree, for people to look at:
//   theme-<id>.png          the whole gallery in one theme
//   component-<section>-<light|dark>.png
// Fails when QML reports any warning or a picture comes out blank.
#include "ui/themeregistry.h"
#include "uisetup.h"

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

int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(u"QStandardPaths"))
        ++g_warnings;
    g_previous(type, context, message);
}

// One colour everywhere: nothing was drawn.
bool isBlank(const QImage& image) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

bool save(QQuickView& view, const QString& name) {
    QTest::qWait(40); // let deferred content appear and first frames settle
    const QImage image = view.grabWindow();
    if (isBlank(image)) {
        qCritical("Blank picture for %s", qPrintable(name));
        return false;
    }
    const QString path = QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name);
    if (!image.save(path)) {
        qCritical("Could not write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    g_previous = qInstallMessageHandler(countWarnings);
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
    if (g_warnings > 0) {
        qCritical("%d warnings while rendering", g_warnings);
        return 1;
    }
    qInfo("Pictures in %s", SCREENSHOT_DIR);
    return ok ? 0 : 1;
}
