// Renders a long agent reply (headings, nested lists, a table, code in three languages, a quote, links,
// options) in light and dark, wide and narrow, to PNG files under the build tree:
//   reply-<light|dark>-<wide|narrow>.png
// and the same reply forty times over in a window of 800 x 600 and 1440 x 900, scrolled past its middle
// (only the blocks in view are made there):
//   long-<light|dark>-<800x600|1440x900>.png
// and a code block of 3,000 lines and a line of 60 KB, drawn a piece at a time, where two pieces meet:
//   giant-<code|line>-<light|dark>.png
// Fails when QML reports any warning or a picture comes out blank.
#include "uicontext.h"

#include "screenshot_checks.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

namespace {

bool save(QQuickView& view, const QString& name) {
    QTest::qWait(150); // let the line heights and highlighting settle
    return tandry::screenshots::savePicture(view, QStringLiteral(SCREENSHOT_DIR), name);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    QFile file(QStringLiteral(REPLY_TEXT));
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("Cannot read %s", REPLY_TEXT);
        return 1;
    }
    const QString reply = QString::fromUtf8(file.readAll());

    tandry::FixedThemeSettings settings;
    tandry::UiContext context(settings);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    context.install(*view.engine());
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(REPLY_QML)));
    if (view.status() != QQuickView::Ready) {
        qCritical("The reply did not load");
        return 1;
    }
    QQuickItem* root = view.rootObject();
    root->setProperty("markdown", reply);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        qCritical("The window was never shown");
        return 1;
    }

    bool ok = true;
    for (const auto& [layout, width] :
         {std::pair{QStringLiteral("wide"), 720}, std::pair{QStringLiteral("narrow"), 340}}) {
        root->setProperty("contentWidth", width);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            root->setProperty("themeId", theme);
            ok = save(view, QStringLiteral("reply-%1-%2").arg(theme, layout)) && ok;
        }
    }

    QQuickView scrolled;
    scrolled.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    context.install(*scrolled.engine());
    scrolled.setResizeMode(QQuickView::SizeRootObjectToView);
    scrolled.setSource(QUrl::fromLocalFile(QStringLiteral(SCROLLED_QML)));
    if (scrolled.status() != QQuickView::Ready) {
        qCritical("The scrolled reply did not load");
        return 1;
    }
    QString longReply;
    for (int i = 0; i < 40; ++i)
        longReply += reply + QStringLiteral("\n\n");
    scrolled.rootObject()->setProperty("markdown", longReply);
    for (const QSize size : {QSize(800, 600), QSize(1440, 900)}) {
        scrolled.resize(size);
        scrolled.show();
        if (!QTest::qWaitForWindowExposed(&scrolled)) {
            qCritical("The window was never shown");
            return 1;
        }
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            scrolled.rootObject()->setProperty("themeId", theme);
            QTest::qWait(300); // the estimated height settles as blocks are made
            ok = save(scrolled,
                      QStringLiteral("long-%1-%2x%3").arg(theme).arg(size.width()).arg(size.height())) &&
                 ok;
        }
    }
    QString giant = QStringLiteral("A long file:\n```ts\n");
    for (int i = 1; i <= 3000; ++i)
        giant += QStringLiteral("const value%1 = compute({ id: %1, name: \"row %1\" }); // (%1)\n").arg(i);
    giant += QStringLiteral("```\n");
    for (int i = 0; giant.size() < 250000; ++i)
        giant +=
            QStringLiteral("Sentence %1 of one long line with **bold** words and example.com/%1. ").arg(i);
    scrolled.resize(800, 600);
    scrolled.rootObject()->setProperty("markdown", giant);
    // Where the first two pieces of the code meet (200 lines of 20 points), and the middle of the line.
    for (const auto& [name, position] :
         {std::pair{QStringLiteral("code"), 0.0}, std::pair{QStringLiteral("line"), 0.93}}) {
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            scrolled.rootObject()->setProperty("themeId", theme);
            scrolled.rootObject()->setProperty("position", position);
            scrolled.rootObject()->setProperty("offset",
                                               name == QStringLiteral("code") ? 200 * 20 - 250 : -1);
            QTest::qWait(300);
            ok = save(scrolled, QStringLiteral("giant-%1-%2").arg(name, theme)) && ok;
        }
    }
    return tandry::screenshots::finish(ok, QStringLiteral(SCREENSHOT_DIR));
}
