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

namespace {

// The real program signed in to a fresh account of the stand-in, its frame in a window of 800 x 600.
struct SignedInWindow {
    // Members are destroyed from last to first: the view goes before the root it shows, and the
    // directory is removed after the root that uses it.
    QTemporaryDir data;
    shell::RootStatus status;
    // Held by pointer because it can be built only after the constructor has written the address
    // and credentials.
    std::unique_ptr<shell::ClientRoot> root;
    FixedThemeSettings themeSettings{QStringLiteral("light")};
    // Takes themeSettings, so it must stay declared after it; members are initialised in
    // declaration order.
    UiContext ui{themeSettings};
    QQuickView view;

    // Starts signing in but does not wait for it; shown() does the waiting.
    explicit SignedInWindow(StandIn& standIn) {
        const StandIn::Account account = standIn.createAccount();
        ServerAddress(data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(storeCredentials(data.path(), {account.token, account.secret}));
        root = std::make_unique<shell::ClientRoot>(data.path(), &status, TokenStorage::Backend::FileOnly);
        root->start();
    }
    // Signed in and drawn.
    bool shown() {
        // The frame is shown only if sign-in succeeds within ten seconds; otherwise the result is
        // false and no window is opened.
        return QTest::qWaitFor([this] { return root->signedIn(); }, 10000) &&
               testing::showFrame(view, ui, root.get(), QSize(800, 600));
    }
};

} // namespace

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
        SignedInWindow window(standIn);
        QVERIFY(window.shown());
        shell::ClientRoot& root = *window.root;
        QQuickView& view = window.view;
        frame::Navigator& nav = root.navigator();
        // Set before the first Ctrl+K, as the shortcut is expected to open the palette with this
        // setting on.
        root.storage().setLocalSetting("commandPaletteEnabled", true);

        const auto runCommand = [&](const QString& typed) {
            QTRY_VERIFY(!findItem(view.contentItem(), "commandPalette")); // the last one has closed
            // The palette is looked for from contentItem, the parent of the root object, so items
            // laid over the frame are found as well.
            QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
            QTRY_VERIFY(findItem(view.contentItem(), "commandPalette"));
            for (const QChar c : typed)
                QTest::keyClick(&view, c.toLatin1());
            // Lets the list follow the typed text before Enter picks from it.
            QTest::qWait(100);
            QTest::keyClick(&view, Qt::Key_Return);
        };
        runCommand(QStringLiteral("Tasks"));
        // The command is called Tasks but its route is "/tand".
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/tand"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "todoList"), 5000);
        // The second command starts from the home screen, so its path cannot be a leftover of the
        // first.
        nav.popToHome();
        runCommand(QStringLiteral("Artifacts"));
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/artifacts"), 5000);
        // The account is fresh and has no artifacts, so the empty state is what shows that the
        // screen was built.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "emptyState"), 5000);
        // From here the screens are opened by route alone, without the palette.
        nav.push(QStringLiteral("/dev"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "socketStatus"), 5000);
        nav.push(QStringLiteral("/dev/tests"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "runAll"), 5000);
    }

    // With developer mode on, the palette reaches the developer index, which shows the live channel and the
    // server in use; the log viewer opens from it by keyboard over the program's own log.
    void thePaletteOpensTheDeveloperScreens() {
        SignedInWindow window(standIn);
        QVERIFY(window.shown());
        shell::ClientRoot& root = *window.root;
        QQuickView& view = window.view;
        frame::Navigator& nav = root.navigator();
        root.storage().setLocalSetting("commandPaletteEnabled", true);
        // Both settings are in place before the palette opens, so the Developer command can be
        // among its entries.
        root.storage().setLocalSetting("devModeEnabled", true);

        QTest::keyClick(&view, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(findItem(view.contentItem(), "commandPalette"));
        for (const QChar c : QStringLiteral("Developer"))
            QTest::keyClick(&view, c.toLatin1());
        QTest::qWait(100);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/dev"), 5000);

        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "socketStatus"), 5000);
        QQuickItem* socket = findItem(view.rootObject(), "socketStatus");
        // The row can be there before the channel is up, so its text is polled. The subtitle is
        // read only after this, when it must speak of a connection.
        QTRY_COMPARE_WITH_TIMEOUT(socket->property("detail").toString(), QStringLiteral("connected"), 10000);
        // Only the start is fixed; what follows it is left open.
        QVERIFY(socket->property("subtitle").toString().startsWith(QStringLiteral("Connected ")));
        QCOMPARE(findItem(view.rootObject(), "apiEndpoint")->property("detail").toString(), standIn.url());

        QQuickItem* logs = findItem(view.rootObject(), "viewLogs");
        QTRY_VERIFY(!findItem(view.contentItem(), "commandPalette")); // closed, the keyboard is back
        // Focus is given directly instead of by Tab, so this checks that Enter works on the row,
        // not that Tab reaches it.
        logs->forceActiveFocus();
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/dev/logs"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view.rootObject(), "logList"), 5000);
        // The list can be shown before it is filled, so the count is polled. At least three
        // entries are asked for, since the exact number depends on what the program has logged.
        QTRY_VERIFY(findItem(view.rootObject(), "logList")->property("count").toInt() >= 3);
    }

    // The agent-configuration routes take the agents list's place at once.
    void theAgentConfigRoutesLeadToTheAgentsList() {
        SignedInWindow window(standIn);
        QVERIFY(window.shown());
        frame::Navigator& nav = window.root->navigator();
        for (const QString& path :
             {QStringLiteral("/agents/configs/new"), QStringLiteral("/agents/configs/c-1")}) {
            // Returns to depth 1, so the second path is not measured on top of the first one's
            // screens.
            nav.popToHome();
            nav.push(path);
            QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/agents"), 5000);
            // Two levels are home and the agents list. Had the list been stacked on the
            // configuration route instead of replacing it, the depth would be 3.
            QCOMPARE(nav.depth(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(findItem(window.view.rootObject(), "agentsScreen"), 5000);
            // The replaced screen may take a moment to be destroyed, so its absence is polled.
            QTRY_VERIFY(!findItem(window.view.rootObject(), "agentConfigScreen"));
        }
    }
};

QTEST_MAIN(TestPaletteScreens)
#include "test_palette_screens.moc"
