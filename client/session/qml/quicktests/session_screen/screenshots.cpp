// Renders the session screen in the light and dark themes, wide and narrow, to PNG files under the build
// tree, for people to look at: a conversation with tool calls, its times revealed, the terminal notice, an
// empty session and a deleted one, the waiting prompt reached with Tab, all against the stand-in companion.
// Fails when QML reports a warning, a screen never shows its content or a picture comes out blank.
#include "screenshot_runner.h"
#include "session_screen_fixture.h"

#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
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

namespace {

struct Scene {
    QString sessionId;
    QString ready; // "list", "empty" or "deleted"
    bool revealTimes = false;
    bool tabToPrompt = false; // one Tab from the composer's field, onto the waiting prompt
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
    tandry::screenshots::prepare();

    tandry::testing::SessionScreenFixture fixture;
    if (!fixture.available())
        return tandry::screenshots::skipWithoutStandIn();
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
    if (!QTest::qWaitFor(
            [&] { return fixture.permissionStatus(workId, "npm run lint -- --fix") == "pending"; }, 20000))
        qCritical("The permission request never arrived");
    // The agent of the long session is at work.
    fixture.setThinking(longId, true);

    const QList<QPair<QString, Scene>> scenes{
        {QStringLiteral("conversation"), {fixture.property("sessionId").toString(), QStringLiteral("list")}},
        {QStringLiteral("work"), {workId, QStringLiteral("list")}},
        {QStringLiteral("prompt-focused"), {workId, QStringLiteral("list"), false, true}},
        {QStringLiteral("times"), {fixture.property("sessionId").toString(), QStringLiteral("list"), true}},
        {QStringLiteral("terminal"), {fixture.property("replySessionId").toString(), QStringLiteral("list")}},
        {QStringLiteral("long-thinking"), {longId, QStringLiteral("list")}},
        {QStringLiteral("empty"), {fixture.property("emptySessionId").toString(), QStringLiteral("empty")}},
        {QStringLiteral("deleted"), {QStringLiteral("gone"), QStringLiteral("deleted")}},
    };
    QHash<QString, Scene> byName;
    tandry::screenshots::SceneRun run;
    for (const auto& [name, scene] : scenes) {
        run.scenes << name;
        byName.insert(name, scene);
    }
    run.outputDir = QStringLiteral(SCREENSHOT_DIR);
    run.picturePrefix = QStringLiteral("session-");
    run.settleMs = 200; // let rows and icons settle
    run.load = [&](QQuickView& view, const QString& name, const QString& theme) {
        QQmlComponent themer(view.engine());
        themer.setData("import QtQuick; import Tandry.Ui; QtObject { Component.onCompleted: "
                       "Theme.applyThemeChoice('" +
                           theme.toUtf8() + "', 'default') }",
                       QUrl());
        if (QObject* applied = themer.create())
            applied->setParent(&view); // kept as long as the view shows

        view.setInitialProperties({{"routeParams", QVariantMap{{"id", byName.value(name).sessionId}}},
                                   {"client", QVariant::fromValue<QObject*>(&fixture)}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Session/SessionScreen.qml")));
    };
    run.ready = [&](QQuickItem* screen, const QString& name) {
        return sceneReady(screen, byName.value(name).ready);
    };
    run.beforePicture = [&](QQuickItem* screen, const QString& name) {
        if (byName.value(name).revealTimes)
            screen->property("chatList").value<QQuickItem*>()->setProperty("revealShift", -72);
        if (byName.value(name).tabToPrompt)
            QTest::keyClick(screen->window(), Qt::Key_Tab);
    };
    return tandry::screenshots::renderScenes(run);
}
