// Renders the composer in its states (idle with a status, suggestions open, attachments and a context warning,
// the settings panel, a new-session composer with chips) in the light and dark themes, wide and narrow, to PNG
// files under the build tree for people to look at. Fails when QML reports a warning or a picture is blank.
#include "composer_fixture.h"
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

// Naming the static plugins here makes the linker keep them; without a reference it may drop them,
// and the modules' QML imports would then fail to resolve.
Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

using tandry::screenshots::isBlank;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Comes before the fixture and the views, because the total is read once after the last scene:
    // a single warning fails the run even when each picture was saved.
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    // Fixture, settings and context live outside the loops so that they outlive the views; a view
    // gets the fixture as a plain pointer and does not own it.
    tandry::testing::ComposerFixture fixture;
    // A missing server ends the run with 0, so it counts as passed although no picture was
    // written.
    if (!fixture.available()) {
        qWarning("The stand-in server is not running: no pictures");
        return 0;
    }
    tandry::FixedThemeSettings settings{QStringLiteral("light")};
    tandry::UiContext context(settings);

    bool ok = true;
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("desktop"), QSize(1000, 640)},
                                             {QStringLiteral("narrow"), QSize(420, 640)}};
    // Seven scenes in two sizes and two themes make 28 pictures. Each gets a new view with its own
    // engine, so no QML state carries over from one to the next.
    for (const QString& scene : {QStringLiteral("idle"), QStringLiteral("suggestions"), QStringLiteral("files"),
                                 QStringLiteral("attachments"), QStringLiteral("settings"),
                                 QStringLiteral("new-session"), QStringLiteral("keyboard")}) {
        for (const auto& [sizeName, size] : sizes) {
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                QQuickView view;
                context.install(*view.engine());
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                // Has to precede setSource(), which creates the root object: initial properties
                // set later would not reach it.
                view.setInitialProperties({{"scene", scene},
                                           {"themeId", theme},
                                           {"fixture", QVariant::fromValue<QObject*>(&fixture)}});
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.resize(size);
                view.setSource(QUrl::fromLocalFile(QStringLiteral(SCENES_DIR "/Scenes.qml")));
                // The same QML file serves all scenes, so a load failure ends the run at once. A
                // scene that loads but never becomes ready only marks the run as failed, and the
                // others are still drawn.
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
                QTest::qWait(200); // let pictures and the panel settle
                const QImage image = view.grabWindow();
                const QString name = QStringLiteral("%1-%2-%3").arg(scene, sizeName, theme);
                // The name joins scene, size and theme, as in "idle-narrow-dark.png", so no two
                // passes of the loops write the same file.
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
