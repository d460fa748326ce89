#include "app/shell_window.h"
#include "themebridge.h"

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace tandry::shell;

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

        shell.status()->setConnectionStatus("connected");
        shell.status()->setSessionCount(3);
        QVERIFY(find(window, "sessionCount"));
        QTRY_COMPARE(find(window, "sessionCount")->property("text").toString(), QString("3 sessions"));
        QCOMPARE(find(window, "connectionStatus")->property("text").toString(), QString("connected"));
        // Drawn in the UI kit's own face, not whatever the system falls back to.
        const QFont statusFont = find(window, "connectionStatus")->property("font").value<QFont>();
        QCOMPARE(QFontInfo(statusFont).family(), QString("IBM Plex Sans"));
        const QFont titleFont = find(window, "productName")->property("font").value<QFont>();
        QVERIFY2(QFontInfo(titleFont).family().startsWith("Bricolage Grotesque"),
                 qPrintable(QFontInfo(titleFont).family()));

        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/main-window.png"));
    }

    void theWindowShowsTheStoredTheme_data() {
        QTest::addColumn<QString>("theme");
        for (const char* theme : {"light", "dark", "nord", "gruvbox-light"})
            QTest::newRow(theme) << QString(theme);
    }
    void theWindowShowsTheStoredTheme() {
        QFETCH(QString, theme);
        const tandry::FixedThemeSettings stored{theme};
        ShellWindow shell(*context, stored, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const tandry::Theme& colours = shell.ui().themes().theme(theme);
        // The window is painted in the theme's root background, and the root view's texts in its colours.
        QCOMPARE(window->color(), tandry::themeColor(shell.ui().themes().rootBackground()));
        QCOMPARE(window->color(), tandry::themeColor(colours.color(u"groupped.background")));
        QCOMPARE(find(window, "sessionCount")->property("color").value<QColor>(),
                 tandry::themeColor(colours.color(u"textSecondary")));

        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        status.setConnectionStatus("connected");
        status.setSessionCount(2);
        QVERIFY(window->grabWindow().save(shots + "/main-" + theme + ".png"));

        QObject* bar = window->property("menuBar").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(bar, "aboutRequested"));
        QTRY_VERIFY(find(window, "aboutName"));
        QCOMPARE(find(window, "aboutName")->property("color").value<QColor>(),
                 tandry::themeColor(colours.color(u"text")));
        QTest::qWait(300); // let the dialog's opening transition finish before the picture
        QVERIFY(window->grabWindow().save(shots + "/about-" + theme + ".png"));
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

    void quitFromTheMenuEndsTheProgramWithZero() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QVERIFY(QTest::qWaitForWindowExposed(shell.mainWindow()));
        QObject* bar = shell.mainWindow()->property("menuBar").value<QObject*>();
        QObject* quit = nullptr;
        for (QObject* object : bar->findChildren<QObject*>())
            if (object->property("text").toString() == "Quit Tandry" &&
                object->metaObject()->indexOfMethod("trigger(QObject*)") >= 0)
                quit = object;
        QVERIFY(quit);
        QTimer::singleShot(0, quit,
                           [quit] { QMetaObject::invokeMethod(quit, "trigger", Q_ARG(QObject*, nullptr)); });
        QTimer::singleShot(10000, qGuiApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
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

    void eachWindowReachesItsOwnBridgeAndStatus() {
        // Two windows built before either loads its QML: each engine still finds its own objects.
        RootStatus firstStatus;
        RootStatus secondStatus;
        ShellWindow first(*context, themeSettings, firstStatus);
        ShellWindow second(*context, themeSettings, secondStatus);
        firstStatus.setSessionCount(1);
        secondStatus.setSessionCount(2);
        QVERIFY(first.create());
        QVERIFY(second.create());
        QTRY_COMPARE(find(first.mainWindow(), "sessionCount")->property("text").toString(),
                     QString("1 session"));
        QTRY_COMPARE(find(second.mainWindow(), "sessionCount")->property("text").toString(),
                     QString("2 sessions"));
    }

    void linksRouteToScreens() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        shell.openLink("tandry://session/abc");
        QCOMPARE(shell.status()->lastRoute(), QString("/session/abc"));
        shell.openLink("tandry://nowhere");
        QCOMPARE(shell.status()->lastRoute(), QString("/session/abc"));
    }
};

QTEST_MAIN(TestShellWindow)
#include "test_shell_window.moc"
