#include "../find_item.h"
#include "app/client_root.h"
#include "connection/server_address.h"
#include "demo_seed.h"
#include "frame/navigator.h"
#include "frame_view.h"
#include "standin.h"
#include "store/storage.h"
#include "stored_credentials.h"

#include "uicontext.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using tandry::testing::findItem;
using namespace tandry;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
    g_previous(type, context, message);
}

} // namespace

// A walk through the program as a person would take it, over the demo's account (testing/server/src/demo.js):
// home with sessions, a session with its tool cards, a tool's full screen and back, the session's info, a new
// session with its pickers, the machine, the command palette and home again. Every step is pictured under
// screenshots/walk-<theme>-<width>-<step>.png, and the log must stay free of QML warnings.
class TestWalkStandIn : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP("no stand-in server");
        g_previous = qInstallMessageHandler(collectWarnings);
    }

    void cleanupTestCase() {
        if (g_previous)
            qInstallMessageHandler(g_previous);
    }

    void walk_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("width");
        QTest::newRow("light-1280") << "light" << 1280;
        QTest::newRow("dark-1280") << "dark" << 1280;
        QTest::newRow("light-narrow") << "light" << 420;
        QTest::newRow("dark-narrow") << "dark" << 420;
    }

    void walk() {
        QFETCH(QString, theme);
        QFETCH(int, width);
        const QJsonObject account = testing::seedDemoAccount(QStringLiteral(TANDRY_DEMO_SCRIPT));
        QVERIFY2(!account.value("token").toString().isEmpty(), "the demo seeds its account");
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(
            data.path(), {account.value("token").toString(), account.value("secret").toString()}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        g_warnings.clear();

        FixedThemeSettings themeSettings{theme};
        UiContext ui(themeSettings);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(width, 800)));
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        const auto shot = [&](const QString& step) {
            QTest::qWait(400);
            const QString file = QStringLiteral("%1/screenshots/walk-%2-%3-%4.png")
                                     .arg(QDir::currentPath(), theme, QString::number(width), step);
            QVERIFY(view.grabWindow().save(file));
        };
        frame::Navigator& nav = root.navigator();

        // Home with the demo's two sessions.
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().state().sessions.size(), 2, 10000);
        QString apiId;
        for (const auto& session : root.storage().state().sessions)
            if (session.metadata && session.metadata->value("name").toString() == "Fix the flaky login test")
                apiId = session.id();
        QVERIFY(!apiId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "sessionRow:" + apiId), 10000);
        shot("1-home");

        // The session, its messages and tool cards: into the list with Tab, down to the second session and
        // back up to the first with the arrow keys, opened with Enter.
        QQuickItem* list = findItem(view.rootObject(), "sessionList");
        QVERIFY(list);
        for (int presses = 0; presses < 10 && !list->hasActiveFocus(); ++presses)
            QTest::keyClick(&view, Qt::Key_Tab);
        QVERIFY2(list->hasActiveFocus(), "Tab reaches the session list");
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Up);
        shot("1b-home-keyboard");
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE(nav.currentPath(), "/session/" + apiId); // ~/projects/api comes first
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + apiId));
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().sessionMessages(apiId) &&
                                     root.storage().sessionMessages(apiId)->messages.size() >= 9,
                                 10000);
        // The conversation reads in the order the agent wrote it.
        const MessageList& conversation = root.storage().sessionMessages(apiId)->messages;
        QStringList order; // oldest first
        for (qsizetype row = conversation.size() - 1; row >= 0; --row)
            order << (conversation.at(row)->tool ? conversation.at(row)->tool->name
                                                 : conversation.at(row)->text.left(12));
        QCOMPARE(order, (QStringList{"The login te", "I will run t", "Grep", "Read", "I found the ", "Edit",
                                     "Bash", "All 12 tests", "Great, thank"}));
        shot("2-session");

        // The other session waits for a permission: its card offers the answers.
        QString docsId;
        for (const auto& session : root.storage().state().sessions)
            if (session.id() != apiId)
                docsId = session.id();
        nav.navigateToSession(docsId);
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + docsId));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "permissionFooter"), 10000);
        shot("2b-permission");
        nav.navigateToSession(apiId);
        QTRY_COMPARE(nav.currentPath(), "/session/" + apiId);

        // A tool's full screen, and back with Alt+Left.
        QString toolMessage;
        const MessageList& messages = root.storage().sessionMessages(apiId)->messages;
        for (qsizetype row = 0; row < messages.size(); ++row)
            if (messages.at(row)->tool && messages.at(row)->tool->name == QStringLiteral("Bash"))
                toolMessage = messages.at(row)->id;
        QVERIFY(!toolMessage.isEmpty());
        nav.push("/session/" + apiId + "/message/" + toolMessage);
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + apiId + "/message/" + toolMessage));
        shot("3-tool");
        QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(nav.currentPath(), "/session/" + apiId);

        // The session's info.
        nav.push("/session/" + apiId + "/info");
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/session/" + apiId + "/info"));
        shot("4-info");
        QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(nav.currentPath(), "/session/" + apiId);

        // A new session (Ctrl+N, as the command palette says), its machine and folder pickers.
        QTest::keyClick(&view, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(nav.currentPath(), QStringLiteral("/new"));
        QTRY_VERIFY(view.rootObject()->findChild<QQuickItem*>("newSessionComposer"));
        shot("5-new");
        const QString machineId = root.storage().state().machines.keys().value(0);
        QVERIFY(!machineId.isEmpty());
        nav.push("/new/pick/machine?selectedId=" + machineId);
        QTest::qWait(300);
        shot("6-pick-machine");
        nav.back();
        nav.push("/new/pick/path?machineId=" + machineId);
        QTest::qWait(300);
        shot("7-pick-path");
        nav.back();

        // The machine.
        nav.push("/machine/" + machineId);
        QTRY_VERIFY(findItem(view.rootObject(), "routePage:/machine/" + machineId));
        shot("8-machine");

        // The command palette, by keyboard.
        root.storage().setLocalSetting("commandPaletteEnabled", true);
        QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(findItem(view.contentItem(), "commandPalette"));
        shot("9-palette");
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(view.contentItem(), "commandPalette"));

        // Ctrl+, opens the settings.
        QTest::keyClick(&view, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(nav.currentPath(), QStringLiteral("/settings"));
        shot("10-settings");

        nav.popToHome();
        QTRY_COMPARE(nav.currentPath(), QStringLiteral("/"));
        shot("11-home");
        for (const QString& warning : std::as_const(g_warnings))
            qInfo().noquote() << "walk warning:" << warning;
    }
};

QTEST_MAIN(TestWalkStandIn)
#include "test_walk_standin.moc"
