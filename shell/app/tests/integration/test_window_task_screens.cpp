#include "../find_item.h"
#include "app/client_root.h"
#include "app/shell_window.h"
#include "connection/server_address.h"
#include "frame/navigator.h"
#include "standin.h"
#include "store/storage.h"
#include "stored_credentials.h"
#include "sync/sync.h"
#include "tasks/task_list.h"

#include <QCoroTask>
#include <QDir>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using tandry::testing::findItem;
using tandry::testing::StandIn;
using tandry::testing::storeCredentials;

// The task and artifact screens in the program's own window, its menu bar included, over the real root and
// the stand-in: at the smallest window the frame under the menu bar is a phone's, so the Tand header carries
// the connection under its title; a large window's does not. Pictured in both themes at both sizes, under
// screenshots/window-<screen>-<theme>-<width>.png.
class TestWindowTaskScreens : public QObject {
    Q_OBJECT
    StandIn standIn;
    std::unique_ptr<shell::ApplicationContext> context;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP("no stand-in server");
        context = shell::buildApplicationContext();
    }

    void theScreensInTheWindow_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("phone");
        QTest::newRow("light-800") << "light" << QSize(800, 600) << true;
        QTest::newRow("dark-800") << "dark" << QSize(800, 600) << true;
        QTest::newRow("light-1280") << "light" << QSize(1280, 800) << false;
        QTest::newRow("dark-1280") << "dark" << QSize(1280, 800) << false;
    }

    void theScreensInTheWindow() {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        QFETCH(bool, phone);
        const StandIn::Account account = standIn.createAccount();
        QTemporaryDir data;
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));
        shell::RootStatus status;
        shell::ClientRoot root(data.path(), &status, TokenStorage::Backend::FileOnly);
        root.start();
        QTRY_VERIFY_WITH_TIMEOUT(root.signedIn(), 10000);
        Sync& sync = *qobject_cast<Sync*>(root.syncObject());
        QTRY_VERIFY_WITH_TIMEOUT(root.storage().state().todosLoaded, 10000);
        QCoro::waitFor(tasks::TaskList(sync).addTodo(tasks::NewTodo::titled("Renew the passport")));
        // One artifact has a body and no title, the other a title and no body, so the picture
        // shows both kinds.
        ArtifactContent untitled;
        untitled.body = QStringLiteral("Scratch notes");
        QCoro::waitFor(sync.createArtifact(untitled));
        ArtifactContent titled;
        titled.title = QStringLiteral("Release checklist");
        QCoro::waitFor(sync.createArtifact(titled));

        FixedThemeSettings themeSettings{theme};
        // Locals go in reverse order, so the shell is destroyed before the root, status and theme
        // settings it was handed.
        shell::ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&root);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // An exposed window may still have its earlier size, and the layout under test depends on
        // the width.
        QTRY_COMPARE(window->size(), size);
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        // A failed QVERIFY in here leaves only the lambda: the failure is recorded and the row
        // goes on.
        const auto shot = [&](const QString& screen) {
            QTest::qWait(300);
            QVERIFY(window->grabWindow().save(QStringLiteral("%1/screenshots/window-%2-%3-%4.png")
                                                  .arg(QDir::currentPath(), screen, theme)
                                                  .arg(size.width())));
        };
        frame::Navigator& nav = root.navigator();

        nav.push(QStringLiteral("/tand"));
        QQuickItem* line = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((line = findItem(window->contentItem(), "tandStatus")), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(root.storage().socketStatus(), QStringLiteral("connected"), 10000);
        // The status line is found at both sizes; only its visibility differs, true at 800 and
        // false at 1280.
        QTRY_COMPARE(line->isVisible(), phone);
        shot("tasks");

        nav.push(QStringLiteral("/artifacts"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window->contentItem(), "emptyState"), 5000);
        // Finding the item proves only that the screen is built. It hides once the artifacts are
        // listed, so this wait keeps the picture from showing an empty list.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(window->contentItem(), "emptyState")->isVisible(), false, 5000);
        shot("artifacts");
    }
};

QTEST_MAIN(TestWindowTaskScreens)
#include "test_window_task_screens.moc"
