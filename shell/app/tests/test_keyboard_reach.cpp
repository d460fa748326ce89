#include "app/shell_window.h"
#include "keyboard_walk.h"
#include "test_client.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

using tandry::testing::findItem;
using tandry::testing::showsRing;
using tandry::testing::tabToNext;
using namespace tandry::shell;

// The signed-in main view inside the program's window, by keyboard alone: Tab reaches every control of the
// sidebar with the focus ring around it, Return works them, and an icon button shows its name as a tooltip.
class TestKeyboardReach : public QObject {
    Q_OBJECT
    std::unique_ptr<ApplicationContext> context;
    RootStatus status;

    // The program's window signed in to a seeded client, in the given theme, shown.
    struct SignedInWindow {
        tandry::FixedThemeSettings theme;
        ShellWindow shell;
        TestClient client;
        SignedInWindow(ApplicationContext& context, RootStatus& status, const QString& themeName)
            : theme{themeName}
            , shell(context, theme, status) {
            client.seed(6, 3);
            QMetaObject::invokeMethod(client.storage(), "setSetting", Q_ARG(QString, "roomsEnabled"),
                                      Q_ARG(QVariant, true));
            shell.setClient(&client);
        }
    };

private slots:
    void initTestCase() { context = buildApplicationContext(); }

    void everySidebarControlIsReachedByTabWithItsRing() {
        SignedInWindow shown(*context, status, "light");
        TestClient& client = shown.client;
        QVERIFY(shown.shell.create());
        QQuickWindow* window = shown.shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_VERIFY(findItem(window->contentItem(), "sidebar"));
        QTRY_VERIFY(findItem(window->contentItem(), "sessionRow:s0"));

        const QStringList expected{"sidebarCollapse", "segment:rooms",     "segment:sessions",
                                   "sessionList",     "sidebarNewSession", "sidebarProfile"};
        QStringList reached;
        while (reached.size() < expected.size()) {
            QStringList left = expected;
            for (const QString& name : reached)
                left.removeAll(name);
            const QString next = tabToNext(window, left);
            QVERIFY2(!next.isEmpty(), qPrintable("Tab never reaches " + left.join(", ")));
            QVERIFY2(showsRing(findItem(window->contentItem(), next)),
                     qPrintable(next + " shows no focus ring"));
            reached << next;
        }
        // The order follows the sidebar from top to bottom.
        QCOMPARE(reached, expected);

        // Return on a reached control does what a click does.
        QCOMPARE(tabToNext(window, {"sidebarNewSession"}), QString("sidebarNewSession"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(client.navigator()->property("currentPath").toString(), QString("/new"));
    }

    // The focus rings and a tooltip, as people see them: the collapse button has the keyboard.
    void picturesOfTheRingAndTooltip_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* theme : {"light", "dark"})
            for (const QSize& size : {QSize(800, 600), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", theme, size.width(), size.height()) << QString(theme) << size;
    }
    void picturesOfTheRingAndTooltip() {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        SignedInWindow shown(*context, status, theme);
        QVERIFY(shown.shell.create());
        QQuickWindow* window = shown.shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_VERIFY(findItem(window->contentItem(), "sessionRow:s0"));
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        // Whichever layout the size gives: the sidebar's collapse button, else the phone tabs' new-session
        // one.
        const QString reached = tabToNext(window, {"sidebarCollapse", "tabNewSession", "sidebarExpand"});
        if (!reached.isEmpty()) {
            QQuickItem* button = findItem(window->contentItem(), reached);
            QVERIFY(showsRing(button));
            QObject* tip = button->property("toolTip").value<QObject*>();
            QVERIFY(tip);
            QTRY_VERIFY(tip->property("opened").toBool());
        }
        QTest::qWait(200); // the tooltip's fade-in, before the picture
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(
            shots + QStringLiteral("/focus-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height())));
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "test_keyboard_reach.moc"
