// Renders the session screen in the light and dark themes, wide and narrow, to PNG files under the build
// tree, for people to look at: a conversation with tool calls, its times revealed, the terminal notice, an
// empty session and a deleted one, all against the stand-in companion. Fails when QML reports a warning, a
// screen never shows its content or a picture comes out blank.
#include "session_screen_fixture.h"
#include "uicontext.h"

#include "screenshot_checks.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

using tandry::screenshots::isBlank;

namespace {

struct Scene {
    QString name;
    QString sessionId;
    QString ready; // "list", "empty" or "deleted"
    bool revealTimes = false;
};

bool sceneReady(QQuickItem* screen, const QString& ready) {
    QObject* model = screen->property("model").value<QObject*>();
    if (ready == u"deleted")
        return model->property("state").toString() == u"deleted";
    if (ready == u"empty")
        return model->property("messagesLoaded").toBool() && !model->property("hasMessages").toBool();
    auto* list = screen->property("chatList").value<QQuickItem*>();
    return list && list->property("count").toInt() > 0;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    tandry::screenshots::countWarnings();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    tandry::testing::SessionScreenFixture fixture;
    if (!fixture.available()) {
        qWarning("The stand-in server is not running: no pictures");
        return 0;
    }
    // The terminal holds the permissions of the session that replies.
    fixture.setAgentState(fixture.property("replySessionId").toString(),
                          QJsonObject{{"controlledByUser", true}});
    fixture.agentSays(fixture.property("replySessionId").toString(),
                      {"I'm running in the terminal right now.", "Send a message here to take over."});
    const QString longId = fixture.makeLongSession(400);
    // A day's work drawn by the real cards, tool views and composer.
    const QString workId = fixture.makeWorkSession();
    // ...whose agent then asks before running a command.
    fixture.scriptPermission(workId, QStringLiteral("p1"), QStringLiteral("npm run lint -- --fix"));
    fixture.userSends(workId, QStringLiteral("Fix the lint warnings too."));
    if (!QTest::qWaitFor([&] { return fixture.permissionStatus(workId, "npm run lint -- --fix") == "pending"; },
                         20000))
        qCritical("The permission request never arrived");
    // The agent of the long session is at work.
    fixture.setThinking(longId, true);

    tandry::FixedThemeSettings settings{QStringLiteral("light")};
    tandry::UiContext context(settings);

    const QList<Scene> scenes{
        {QStringLiteral("conversation"), fixture.property("sessionId").toString(), QStringLiteral("list")},
        {QStringLiteral("work"), workId, QStringLiteral("list")},
        {QStringLiteral("times"), fixture.property("sessionId").toString(), QStringLiteral("list"), true},
        {QStringLiteral("terminal"), fixture.property("replySessionId").toString(), QStringLiteral("list")},
        {QStringLiteral("long-thinking"), longId, QStringLiteral("list")},
        {QStringLiteral("empty"), fixture.property("emptySessionId").toString(), QStringLiteral("empty")},
        {QStringLiteral("deleted"), QStringLiteral("gone"), QStringLiteral("deleted")},
    };
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("desktop"), QSize(1000, 720)},
                                             {QStringLiteral("narrow"), QSize(420, 760)}};
    bool ok = true;
    for (const Scene& scene : scenes) {
        for (const auto& [sizeName, size] : sizes) {
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                QQuickView view;
                context.install(*view.engine());
                view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                QQmlComponent themer(view.engine());
                themer.setData("import QtQuick; import Tandry.Ui; QtObject { Component.onCompleted: "
                               "Theme.applyThemeChoice('" +
                                   theme.toUtf8() + "', 'default') }",
                               QUrl());
                std::unique_ptr<QObject> applied(themer.create());
                view.setInitialProperties({{"routeParams", QVariantMap{{"id", scene.sessionId}}},
                                           {"client", QVariant::fromValue<QObject*>(&fixture)}});
                view.setResizeMode(QQuickView::SizeRootObjectToView);
                view.resize(size);
                view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Session/SessionScreen.qml")));
                if (view.status() != QQuickView::Ready) {
                    qCritical("The session screen did not load");
                    return 1;
                }
                view.show();
                QQuickItem* screen = view.rootObject();
                if (!QTest::qWaitForWindowExposed(&view) ||
                    !QTest::qWaitFor([&] { return sceneReady(screen, scene.ready); }, 20000)) {
                    qCritical("Scene %s never became ready", qPrintable(scene.name));
                    ok = false;
                    continue;
                }
                if (scene.revealTimes)
                    screen->property("chatList").value<QQuickItem*>()->setProperty("revealShift", -72);
                QTest::qWait(200); // let rows and icons settle
                const QImage image = view.grabWindow();
                const QString name = QStringLiteral("session-%1-%2-%3").arg(scene.name, sizeName, theme);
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
