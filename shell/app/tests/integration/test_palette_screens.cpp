#include "../find_item.h"
#include "app/client_root.h"
#include "connection/server_address.h"
#include "frame/navigator.h"
#include "frame_view.h"
#include "standin.h"
#include "store/storage.h"
#include "stored_credentials.h"
#include "uicontext.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::findItem;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

// The artifact and task screens are reached in the window through the command palette, and the in-app test
// screen opens by its route, in the real program over the stand-in.
class TestPaletteScreens : public QObject {
    Q_OBJECT
    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP("no stand-in server");
    }

    void thePaletteOpensArtifactsAndTasks() {
        const StandIn::Account account = standIn.createAccount();
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        FixedThemeSettings themeSettings{QStringLiteral("light")};
        UiContext ui(themeSettings);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(800, 600)));
        frame::Navigator& nav = root.navigator();
        root.storage().setLocalSetting("commandPaletteEnabled", true);

        const auto runCommand = [&](const QString& typed) {
            QTRY_VERIFY(!findItem(view.rootObject(), "commandPalette")); // the last one has closed
            QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
            QTRY_VERIFY(findItem(view.rootObject(), "commandPalette"));
            for (const QChar c : typed)
                QTest::keyClick(&view, c.toLatin1());
            QTest::qWait(100);
            QTest::keyClick(&view, Qt::Key_Return);
        };
        runCommand(QStringLiteral("Tasks"));
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/tand"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "todoList"), 5000);
        nav.popToHome();
        runCommand(QStringLiteral("Artifacts"));
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/artifacts"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "emptyState"), 5000);
        nav.push(QStringLiteral("/dev"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "socketStatus"), 5000);
        nav.push(QStringLiteral("/dev/tests"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "runAll"), 5000);
    }

    // With developer mode on, the palette reaches the developer index, which shows the live channel and the
    // server in use; the log viewer opens from it by keyboard over the program's own log.
    void thePaletteOpensTheDeveloperScreens() {
        const StandIn::Account account = standIn.createAccount();
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        FixedThemeSettings themeSettings{QStringLiteral("light")};
        UiContext ui(themeSettings);
        QQuickView view;
        QVERIFY(testing::showFrame(view, ui, &root, QSize(800, 600)));
        frame::Navigator& nav = root.navigator();
        root.storage().setLocalSetting("commandPaletteEnabled", true);
        root.storage().setLocalSetting("devModeEnabled", true);

        QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(findItem(view.rootObject(), "commandPalette"));
        for (const QChar c : QStringLiteral("Developer"))
            QTest::keyClick(&view, c.toLatin1());
        QTest::qWait(100);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/dev"), 5000);

        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "socketStatus"), 5000);
        QQuickItem* socket = findItem(view.rootObject(), "socketStatus");
        QTRY_COMPARE_WITH_TIMEOUT(socket->property("detail").toString(), QStringLiteral("connected"), 10000);
        QVERIFY(socket->property("subtitle").toString().startsWith(QStringLiteral("Connected ")));
        QCOMPARE(findItem(view.rootObject(), "apiEndpoint")->property("detail").toString(), standIn.url());

        QQuickItem* logs = findItem(view.rootObject(), "viewLogs");
        QTRY_VERIFY(!findItem(view.rootObject(), "commandPalette")); // closed, the keyboard is back
        logs->forceActiveFocus();
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/dev/logs"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "logList"), 5000);
        QTRY_VERIFY(findItem(view.rootObject(), "logList")->property("count").toInt() >= 3);
    }
};

QTEST_MAIN(TestPaletteScreens)
#include "test_palette_screens.moc"
