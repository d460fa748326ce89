// Renders the frame in its main states to PNG files under the build tree, light and dark, wide and narrow,
// for people to look at.
#include "test_client.h"
#include "uicontext.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)

namespace {

// One picture: `name` is the file name without its extension, and an empty `path` leaves the frame
// on the home route.
struct Shot {
    const char* name;
    const char* theme;
    QSize size;
    int sessions; // 0: signed out
    QString path;
    bool palette = false;
    bool rooms = false; // Rooms on, with unread replies and an agent at work
};

// The QML singletons stay with the first UI context of the process: one context, its theme switched per
// picture.
tandry::UiContext& uiContext() {
    // Both objects are static so that they outlive every view; the starting theme is replaced by
    // render() before each picture.
    static tandry::FixedThemeSettings settings{QStringLiteral("light")};
    static tandry::UiContext context(settings);
    return context;
}

// Builds a new client and view for each picture, so no sessions, settings or open screens carry
// over. Returns false when the QML does not load, the window is not exposed in time or the file
// cannot be saved.
bool render(const Shot& shot, const QString& dir) {
    tandry::UiContext& ui = uiContext();
    ui.themes().applyThemeChoice(QString::fromLatin1(shot.theme), QStringLiteral("default"));
    // Declared before the view, so it is destroyed after it and the QML never outlives the client
    // it is bound to.
    TestClient client;
    QQuickView view;
    ui.install(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.rootContext()->setContextProperty(QStringLiteral("testClient"), &client);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::transparent);
    // Otherwise half of the sessions, rounded down, are online: 14 gives 7, and a single session
    // is offline.
    if (shot.sessions == 0)
        client.setProperty("signedIn", false);
    else
        client.seed(shot.sessions, shot.sessions / 2);
    if (shot.path == QLatin1String("/changelog"))
        client.behindOnNotes();
    if (shot.palette)
        static_cast<tandry::Storage*>(client.storage())->setLocalSetting("commandPaletteEnabled", true);
    if (shot.rooms) {
        static_cast<tandry::Storage*>(client.storage())->setSetting("roomsEnabled", true);
        client.rooms()->setProperty("totalUnread", 12);
        client.rooms()->setProperty("anyThinking", true);
    }
    // Initial properties apply only when the root object is created, so they must be set before
    // setSource().
    view.setInitialProperties({{"client", QVariant::fromValue<QObject*>(&client)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Frame/AppFrame.qml")));
    if (view.status() != QQuickView::Ready)
        return false;
    // The theme as the screens choose it: through the Theme singleton of this engine.
    QQmlComponent themer(view.engine());
    themer.setData(QByteArray("import QtQuick; import Tandry.Ui; QtObject { Component.onCompleted: "
                              "Theme.applyThemeChoice('") +
                       shot.theme + "', 'default') }",
                   QUrl());
    // create() runs Component.onCompleted before it returns, so the theme is chosen before the
    // window is shown.
    std::unique_ptr<QObject> applied(themer.create());
    view.resize(shot.size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // The link is opened only once the frame is loaded and exposed, so its router is there to
    // follow the navigator's signals.
    if (!shot.path.isEmpty())
        QMetaObject::invokeMethod(client.navigator(), "openDeepLink", Q_ARG(QString, shot.path));
    if (shot.palette)
        QMetaObject::invokeMethod(view.rootObject(), "openPalette");
    // The event loop keeps running during this wait, which gives loading and animations time to
    // finish before the grab.
    QTest::qWait(700);
    return view.grabWindow().save(dir + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString dir = QStringLiteral(SCREENSHOT_DIR);
    // save() does not create missing folders, so the directory must exist before the first
    // picture.
    QDir().mkpath(dir);
    const Shot shots[] = {
        {"frame-light-1280", "light", {1280, 800}, 14, {}},
        {"frame-dark-1280", "dark", {1280, 800}, 14, {}},
        {"frame-narrow-light", "light", {480, 860}, 14, {}},
        {"frame-narrow-dark", "dark", {480, 860}, 14, {}},
        {"welcome-light-1280", "light", {1280, 800}, 0, {}},
        {"welcome-dark-narrow", "dark", {480, 860}, 0, {}},
        {"frame-palette-light", "light", {1280, 800}, 14, {}, true},
        {"frame-palette-dark-short", "dark", {1000, 640}, 14, {}, true},
        {"frame-rooms-light-1280", "light", {1280, 800}, 14, {}, false, true},
        {"frame-rooms-dark-narrow", "dark", {480, 860}, 14, {}, false, true},
        {"frame-coming-later-dark", "dark", {1280, 800}, 14, QStringLiteral("/settings/appearance")},
        {"frame-empty-light", "light", {1280, 800}, 1, QStringLiteral("/nowhere")},
        {"frame-changelog-dark", "dark", {1280, 800}, 4, QStringLiteral("/changelog")},
    };
    int failures = 0;
    // A failed picture does not stop the others; it is named on stderr and makes the exit code 1.
    for (const Shot& shot : shots) {
        if (!render(shot, dir)) {
            std::fprintf(stderr, "could not render %s\n", shot.name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
