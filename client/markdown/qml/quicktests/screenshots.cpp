// Renders a long agent reply (headings, nested lists, a table, code in three languages, a quote, links,
// options) in light and dark, wide and narrow, to PNG files under the build tree:
//   reply-<light|dark>-<wide|narrow>.png
// and the same reply forty times over in a window of 800 x 600 and 1440 x 900, scrolled past its middle
// (only the blocks in view are made there):
//   long-<light|dark>-<800x600|1440x900>.png
// and a code block of 3,000 lines and a line of 60 KB, drawn a piece at a time, where two pieces meet:
//   giant-<code|line>-<light|dark>.png
// and a reply with a video, before and after its player is pressed (the player page from a loopback peer), in
// light and dark at both sizes:
//   player-thumbnail.png, player-<light|dark>-<800x600|1440x900>.png
// Fails when QML reports any warning or a picture comes out blank.
#include "uicontext.h"

#include "player_test_support.h"
#include "screenshot_checks.h"
#include "support/image_server.h"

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

// Loads a picture scene into the view, with the program's UI context; false, said, when it does not load.
bool loadScene(QQuickView& view, tandry::UiContext& context, const char* file, QQuickView::ResizeMode mode) {
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    context.install(*view.engine());
    view.setResizeMode(mode);
    view.setSource(QUrl::fromLocalFile(QString::fromUtf8(file)));
    if (view.status() == QQuickView::Ready)
        return true;
    qCritical("%s did not load", file);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    prepareTestWebEngine();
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
    if (!loadScene(view, context, REPLY_QML, QQuickView::SizeViewToRootObject))
        return 1;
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
    if (!loadScene(scrolled, context, SCROLLED_QML, QQuickView::SizeRootObjectToView))
        return 1;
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

    tandry::testing::ImageServer peer; // the thumbnail and the player page
    QQuickView player;
    if (!loadScene(player, context, PLAYER_QML, QQuickView::SizeRootObjectToView))
        return 1;
    QQuickItem* page = player.rootObject();
    page->setProperty("thumbnailOrigin", peer.url(QString()));
    page->setProperty("embedOrigin", peer.url(QString()));
    page->setProperty("markdown",
                      QStringLiteral("The talk is up: https://www.youtube.com/watch?v=dQw4w9WgXcQ\n"
                                     "Skip to the demo at **12:30**."));
    player.resize(800, 600);
    player.show();
    if (!QTest::qWaitForWindowExposed(&player)) {
        qCritical("The window was never shown");
        return 1;
    }
    QTest::qWait(500); // the thumbnail arrives
    ok = save(player, QStringLiteral("player-thumbnail")) && ok;
    QMetaObject::invokeMethod(page, "press");
    const auto loaded = [page] {
        QVariant result;
        QMetaObject::invokeMethod(page, "isLoaded", Q_RETURN_ARG(QVariant, result));
        return result.toBool();
    };
    if (!QTest::qWaitFor(loaded, 30000)) {
        qCritical("The player page did not load");
        return 1;
    }
    for (const QSize size : {QSize(800, 600), QSize(1440, 900)}) {
        player.resize(size);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            page->setProperty("themeId", theme);
            QTest::qWait(700); // the web view draws its page again at the new size
            ok = save(player,
                      QStringLiteral("player-%1-%2x%3").arg(theme).arg(size.width()).arg(size.height())) &&
                 ok;
        }
    }
    return tandry::screenshots::finish(ok, QStringLiteral(SCREENSHOT_DIR));
}
