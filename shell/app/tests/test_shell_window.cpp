#include "app/shell_window.h"
#include "frame/navigator.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace tandry::shell;

// The smallest `client` the frame can show: a navigator and nothing signed in.
class ClientHandle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
public:
    tandry::frame::Navigator navigator;
    QObject* navigatorObject() { return &navigator; }
};

class TestShellWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ApplicationContext> context;
    tandry::FixedThemeSettings themeSettings{"light"};
    RootStatus status;

    static QObject* find(QQuickWindow* window, const char* name) {
        if (QObject* found = window->findChild<QObject*>(name))
            return found;
        return window->contentItem()->findChild<QObject*>(name);
    }

private slots:
    void initTestCase() {
        context = buildApplicationContext();
        QGuiApplication::setWindowIcon(QIcon(":/tandry/icons/32x32.png"));
    }

    void opensTheMainWindowAtItsConfiguredSize() {
        ShellWindow shell(*context, themeSettings, status);
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->objectName(), QString("main"));
        QCOMPARE(window->title(), QString("Tandry"));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QCOMPARE(window->maximumSize(), QSize(16777215, 16777215));
        window->resize(400, 300);
        QTRY_COMPARE(window->size(), QSize(800, 600));
        window->resize(1280, 800);
        QTRY_COMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(
            shell.bridge()->invoke("plugin:window|inner_size").value("value").toMap().value("width").toInt(),
            1280);

        // The window shows the app frame; without an account behind it, the welcome screen.
        QVERIFY(find(window, "appFrame"));
        QTRY_VERIFY(find(window, "welcomeScreen"));

        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/main-window.png"));
    }

    void aboutShowsNameAndVersion() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* bar = window->property("menuBar").value<QObject*>();
        QVERIFY(bar);
        QVERIFY(QMetaObject::invokeMethod(bar, "aboutRequested"));
        QTRY_VERIFY(find(window, "aboutVersion"));
        QObject* version = find(window, "aboutVersion");
        QTRY_COMPARE(version->property("text").toString(), QString("Version 0.2.0"));
        QTest::qWait(300); // let the dialog's opening transition finish before the picture
        QVERIFY(window->grabWindow().save(QDir::currentPath() + "/screenshots/about.png"));
    }

    void closingTheWindowEndsTheProgram() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QVERIFY(QTest::qWaitForWindowExposed(shell.mainWindow()));
        QSignalSpy lastClosed(qGuiApp, &QGuiApplication::lastWindowClosed);
        // The program's own event loop must end, with 0, once the window closes.
        QTimer::singleShot(0, shell.mainWindow(), &QWindow::close);
        QTimer::singleShot(10000, qGuiApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
        QCOMPARE(lastClosed.size(), 1);
    }

    void linksInTextOpenThroughTheOpener() {
        ShellWindow shell(*context, themeSettings, status);
        QList<QUrl> opened;
        shell.bridge()->setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        shell.ui().links().open("example.com/docs");
        shell.ui().links().open("file:///etc/passwd"); // outside the opener's scope
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.com/docs")});
    }

    void linksRouteToScreens() {
        ShellWindow shell(*context, themeSettings, status);
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        shell.openLink("tandry://session/abc");
        QCOMPARE(shell.status()->lastRoute(), QString("/session/abc"));
        QCOMPARE(client.navigator.currentPath(), QString("/session/abc"));
        QCOMPARE(client.navigator.depth(), 2); // home beneath
        shell.openLink("tandry://nowhere");
        QCOMPARE(shell.status()->lastRoute(), QString("/session/abc"));
        QCOMPARE(client.navigator.currentPath(), QString("/session/abc"));
        shell.openLink("tandry://new");
        QCOMPARE(client.navigator.currentPath(), QString("/new"));
        // A notification's session opens with at most one session screen in the stack.
        shell.openSession("def");
        QCOMPARE(client.navigator.currentPath(), QString("/session/def"));
    }
};

QTEST_MAIN(TestShellWindow)
#include "test_shell_window.moc"
