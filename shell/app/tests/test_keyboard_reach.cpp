#include "app/shell_window.h"
#include "keyboard_walk.h"
#include "test_client.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using tandry::testing::findItem;
using tandry::testing::showsRing;
using tandry::testing::tabToNext;
using tandry::testing::within;
using namespace tandry::shell;

// The signed-in main view inside the program's window, by keyboard alone: Tab reaches every control of the
// sidebar with the focus ring around it, Return works them, and an icon button shows its name as a tooltip.
class TestKeyboardReach : public QObject {
    Q_OBJECT
    std::unique_ptr<ApplicationContext> context;
    RootStatus status;

    // The dialog a control lies in: the host's layer, or the popup of a dialog of Qt Quick's own.
    static QQuickItem* dialogOf(QQuickItem* control) {
        for (QQuickItem* item = control; item; item = item->parentItem())
            if (item->objectName() == QLatin1String("modalLayer") || item->inherits("QQuickPopupItem"))
                return item;
        return nullptr;
    }
    static bool isTextField(const QQuickItem* item) {
        return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
    }

    // Opens the program's dialogs as its screens do, through the one Modal of the window's engine, and keeps
    // the answer the last one gave.
    static std::unique_ptr<QObject> dialogOpener(QQuickWindow* window) {
        QQmlComponent component(qmlEngine(window));
        component.setData(
            "import QtQuick\nimport Tandry.Ui\nQtObject {\n"
            "    property var answer: \"pending\"\n"
            "    readonly property int count: Modal.count\n"
            "    function open(kind) {\n"
            "        answer = \"pending\"\n"
            "        if (kind === \"alert\") Modal.alert(\"Saved\", \"Your note was saved.\")\n"
            "        if (kind === \"alert with three buttons\") Modal.alert(\"Choose\", \"Pick one of "
            "three.\", [\n"
            "            { text: \"Cancel\", style: \"cancel\", onPress: () => answer = \"cancel\" },\n"
            "            { text: \"Later\", onPress: () => answer = \"later\" },\n"
            "            { text: \"Delete\", style: \"destructive\", onPress: () => answer = \"delete\" }])\n"
            "        if (kind === \"confirm\") Modal.confirm(\"Leave?\", \"The draft stays.\", {}, (v) => "
            "answer = v)\n"
            "        if (kind === \"destructive confirm\") Modal.confirm(\"Delete item\", \"This cannot be "
            "undone.\",\n"
            "            { confirmText: \"Delete\", destructive: true }, (v) => answer = v)\n"
            "        if (kind === \"prompt\") Modal.prompt(\"Rename\", \"\", { defaultValue: \"notes\" }, "
            "(v) => answer = v)\n"
            "        if (kind === \"custom\") Modal.show(\"qrc:/qt/qml/Tandry/Dev/DemoModal.qml\", {})\n"
            "    }\n}",
            QUrl("qrc:/dialog-opener.qml"));
        std::unique_ptr<QObject> opener(component.create(qmlContext(window->contentItem())));
        if (!opener)
            qWarning("dialog opener: %s", qPrintable(component.errorString()));
        return opener;
    }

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

    // Every kind of dialog keeps the keyboard while it is open: it takes it on a control of its own (the
    // default button, with its ring), Tab and Shift+Tab go round its controls only, the window's shortcuts
    // wait, and Enter runs the default button, Escape the cancel.
    void everyDialogHoldsTheKeyboard_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");   // the control that has the keyboard as the dialog opens
        QTest::addColumn<QString>("onEnter"); // the answer Enter gives ("closed": the dialog only closes)
        QTest::addColumn<QString>("onEscape");
        QTest::addColumn<int>("controls"); // how many stops Tab goes round
        QTest::newRow("alert") << "alert"
                               << "modalButton0"
                               << "closed"
                               << "closed" << 1;
        QTest::newRow("alert with three buttons") << "alert with three buttons"
                                                  << "modalButton1"
                                                  << "later"
                                                  << "cancel" << 3;
        QTest::newRow("confirm") << "confirm"
                                 << "modalButton1"
                                 << "true"
                                 << "false" << 2;
        // A destructive question waits on Cancel: Enter never deletes by itself.
        QTest::newRow("destructive confirm") << "destructive confirm"
                                             << "modalButton0"
                                             << "false"
                                             << "false" << 2;
        QTest::newRow("prompt") << "prompt"
                                << "promptField"
                                << "notes"
                                << "null" << 3;
        QTest::newRow("custom") << "custom"
                                << "closeDemoModal"
                                << "closed"
                                << "closed" << 1;
        QTest::newRow("about") << "about"
                               << "aboutOk"
                               << "closed"
                               << "closed" << 1;
    }
    void everyDialogHoldsTheKeyboard() {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, onEnter);
        QFETCH(QString, onEscape);
        QFETCH(int, controls);
        SignedInWindow shown(*context, status, "light");
        QVERIFY(shown.shell.create());
        QQuickWindow* window = shown.shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(findItem(window->contentItem(), "sessionRow:s0"));
        QObject* navigator = shown.client.navigator();
        const std::unique_ptr<QObject> opener = dialogOpener(window);
        QVERIFY(opener);
        QObject* bar = window->property("menuBar").value<QObject*>();

        for (const QString& close : {QStringLiteral("enter"), QStringLiteral("escape")}) {
            // The keyboard is on the sidebar, as after using it.
            QCOMPARE(tabToNext(window, {"sidebarNewSession"}), QString("sidebarNewSession"));
            if (kind == u"about")
                QVERIFY(QMetaObject::invokeMethod(bar, "aboutRequested"));
            else
                QVERIFY(QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, kind)));
            QQuickItem* firstControl = nullptr;
            QTRY_VERIFY((firstControl = findItem(window->contentItem(), first)));
            if (first.startsWith(u"modalButton"))
                firstControl = firstControl->parentItem(); // the button, around its press area
            QQuickItem* dialog = dialogOf(firstControl);
            QVERIFY(dialog);
            QTRY_VERIFY2(within(window->activeFocusItem(), firstControl),
                         qPrintable(QString("the keyboard is on %1")
                                        .arg(window->activeFocusItem()
                                                 ? window->activeFocusItem()->metaObject()->className()
                                                 : "nothing")));
            QVERIFY(isTextField(window->activeFocusItem()) || showsRing(firstControl));

            // Round and round inside the dialog, each stop marked; never onto the screens behind it.
            QSet<QQuickItem*> stops;
            for (int presses = 0; presses < 8; ++presses) {
                QTest::keyClick(window, Qt::Key_Tab);
                QQuickItem* focused = window->activeFocusItem();
                QVERIFY2(focused && within(focused, dialog),
                         qPrintable(QString("Tab %1 left the dialog for %2")
                                        .arg(presses + 1)
                                        .arg(focused ? focused->metaObject()->className() : "nothing")));
                QVERIFY2(
                    isTextField(focused) || showsRing(focused),
                    qPrintable(QString("%1 shows no focus ring").arg(focused->metaObject()->className())));
                stops.insert(focused);
            }
            QCOMPARE(int(stops.size()), controls);
            for (int presses = 0; presses < 5; ++presses) {
                QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
                QVERIFY(within(window->activeFocusItem(), dialog));
            }
            // The window's keys wait for the dialog: nothing navigates under it.
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
            QTest::qWait(50);
            QCOMPARE(navigator->property("currentPath").toString(), QString("/"));
            QVERIFY(dialog->isVisible());

            // Back to the first control, then the key that closes.
            for (int presses = 0; presses < 8 && !within(window->activeFocusItem(), firstControl); ++presses)
                QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(within(window->activeFocusItem(), firstControl));
            QTest::keyClick(window, close == u"enter" ? Qt::Key_Return : Qt::Key_Escape);
            const QString expected = close == u"enter" ? onEnter : onEscape;
            if (kind == u"about") {
                QTRY_VERIFY(!dialog->isVisible());
            } else {
                QTRY_COMPARE(opener->property("count").toInt(), 0);
                if (expected != u"closed")
                    QCOMPARE(opener->property("answer").toString(),
                             expected == u"null" ? QString() : expected);
            }
            QCOMPARE(navigator->property("currentPath").toString(), QString("/"));
        }
    }

    // Escape closes the top dialog only: the one under it is shown again and has the keyboard.
    void escapeClosesOnlyTheTopDialog() {
        SignedInWindow shown(*context, status, "light");
        QVERIFY(shown.shell.create());
        QQuickWindow* window = shown.shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(findItem(window->contentItem(), "sessionRow:s0"));
        const std::unique_ptr<QObject> opener = dialogOpener(window);
        QVERIFY(QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, "confirm")));
        QVERIFY(QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, "alert")));
        QTRY_COMPARE(opener->property("count").toInt(), 2);
        QTest::qWait(100);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(opener->property("count").toInt(), 1);
        QCOMPARE(opener->property("answer").toString(), QString("pending"));
        // The confirmation has the keyboard again, on its default button.
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = findItem(window->contentItem(), "modalButton1")) && confirm->isVisible());
        QTRY_VERIFY(within(window->activeFocusItem(), confirm->parentItem()));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(opener->property("count").toInt(), 0);
        QCOMPARE(opener->property("answer").toString(), QString("false"));
    }

    // A dialog holding the keyboard, as people see it: its default button ringed.
    void picturesOfADialogHoldingTheKeyboard_data() { picturesOfTheRingAndTooltip_data(); }
    void picturesOfADialogHoldingTheKeyboard() {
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
        const std::unique_ptr<QObject> opener = dialogOpener(window);
        QVERIFY(QMetaObject::invokeMethod(opener.get(), "open", Q_ARG(QVariant, "confirm")));
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = findItem(window->contentItem(), "modalButton1")));
        QTRY_VERIFY(showsRing(button->parentItem()));
        QTest::qWait(300); // the dialog's opening animation
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(
            shots +
            QStringLiteral("/dialog-keyboard-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height())));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(opener->property("count").toInt(), 0);
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "test_keyboard_reach.moc"
