#include "app/shell_window.h"
#include "find_item.h"
#include "frame/changelog.h"
#include "frame/navigator.h"
#include "native/single_instance.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "themebridge.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using tandry::testing::findItem;
using namespace tandry::shell;

// The smallest `client` the frame can show: a navigator, the default server, no engine, nothing signed in.
class ClientHandle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(QString customServer READ customServer CONSTANT)
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
public:
    tandry::frame::Navigator navigator;
    QObject* navigatorObject() { return &navigator; }
    QString customServer() const { return {}; }
    QObject* sync() const { return nullptr; } // no engine: the screens show what they show without one
};

// A client whose start-up has not decided yet; decide() settles it signed out.
class UndecidedClient : public ClientHandle {
    Q_OBJECT
    Q_PROPERTY(bool decided READ decided NOTIFY accountChanged)
public:
    bool decided() const { return m_decided; }
    void decide() {
        m_decided = true;
        emit accountChanged();
    }
signals:
    void accountChanged();

private:
    bool m_decided = false;
};

// A signed-in client over a store of its own (no engine), with one session and release notes not yet seen.
class SignedInClient : public ClientHandle {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)
    Q_PROPERTY(QObject* storage READ storageObject CONSTANT)
    Q_PROPERTY(QObject* changelog READ changelogObject CONSTANT)
public:
    SignedInClient()
        : kv(dir.path(), QStringLiteral("default"))
        , persistence(kv)
        , storage(persistence, standalone())
        , changelog(seenVersionOne(kv), notes()) {
        tandry::Session session;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        session.record = {
            {"id", "s1"}, {"createdAt", now}, {"updatedAt", now}, {"active", true}, {"activeAt", now}};
        session.metadata =
            QJsonObject{{"path", "/home/me/tandry"}, {"homeDir", "/home/me"}, {"name", "Release notes"}};
        storage.applySessions({session});
        storage.applyReady();
        storage.setLocalSetting(QStringLiteral("commandPaletteEnabled"), true);
    }
    bool signedIn() const { return true; }
    QObject* storageObject() { return &storage; }
    QObject* changelogObject() { return &changelog; }

    QTemporaryDir dir;
    tandry::KeyValueStore kv;
    tandry::Persistence persistence;
    tandry::Storage storage;
    tandry::frame::Changelog changelog;

private:
    static tandry::Storage::Hooks standalone() {
        tandry::Storage::Hooks hooks;
        hooks.standalone = true;
        return hooks;
    }
    static tandry::KeyValueStore* seenVersionOne(tandry::KeyValueStore& store) {
        store.set(QStringLiteral("changelog-last-viewed-version"), QStringLiteral("1"));
        return &store;
    }
    static tandry::frame::ChangelogData notes() {
        tandry::frame::ChangelogData data;
        data.latestVersion = 2;
        data.entries = {QVariantMap{{"version", 2},
                                    {"date", "2026-12-01"},
                                    {"summary", "A new home."},
                                    {"changes", QStringList{"Sessions grouped by project"}}}};
        return data;
    }
};

// A signed-in client that says what signing out would lose, and counts the sign-outs asked of it.
class LosingClient : public SignedInClient {
    Q_OBJECT
public:
    Q_INVOKABLE QString signOutWarning() const { return loss; }
    Q_INVOKABLE void signOut() { ++signOuts; }
    QString loss;
    int signOuts = 0;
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

    static QQuickItem* textItem(QQuickItem* item, const QString& text) {
        if (item->property("text").toString() == text)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = textItem(child, text))
                return found;
        return nullptr;
    }

    // The contrast ratio of two colours as the web's accessibility rules define it (1 to 21).
    static double contrast(const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The menu bar's title item that opens `menu`.
    static QQuickItem* titleOf(QQuickItem* item, QObject* menu) {
        if (item->inherits("QQuickMenuBarItem") && item->property("menu").value<QObject*>() == menu)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = titleOf(child, menu))
                return found;
        return nullptr;
    }

    // Creates and shows the window, active, on its home screen; nullptr when it does not come up.
    static QQuickWindow* shownAtHome(ShellWindow& shell) {
        if (!shell.create())
            return nullptr;
        QQuickWindow* window = shell.mainWindow();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        const bool home =
            QTest::qWaitFor([&] { return findItem(window->contentItem(), "homeScreen") != nullptr; });
        return home ? window : nullptr;
    }

    // The menu bar of a window and what it shows.
    struct Bar {
        QQuickWindow* window;
        QQuickItem* bar;
        QQmlListReference menus;
        explicit Bar(QQuickWindow* w)
            : window(w)
            , bar(w->property("menuBar").value<QQuickItem*>())
            , menus(bar, "menus") {}
        QObject* open() const {
            for (qsizetype i = 0; i < menus.count(); ++i)
                if (menus.at(i)->property("visible").toBool())
                    return menus.at(i);
            return nullptr;
        }
        // The titles marked in the bar.
        QStringList marked() const {
            QStringList titles;
            for (qsizetype i = 0; i < menus.count(); ++i)
                if (QQuickItem* title = titleOf(bar, menus.at(i));
                    title && title->property("highlighted").toBool())
                    titles << menus.at(i)->property("title").toString();
            return titles;
        }
        QObject* menu(const QString& title) const {
            for (qsizetype i = 0; i < menus.count(); ++i)
                if (menus.at(i)->property("title").toString() == title)
                    return menus.at(i);
            return nullptr;
        }
        QPoint titleCentre(const QString& name) const {
            QQuickItem* title = titleOf(bar, menu(name));
            return title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        }
        // The items of an open menu: {text, the keys it shows}.
        QList<QPair<QString, QString>> items(QObject* menu) const {
            QList<QPair<QString, QString>> rows;
            for (int i = 0; i < menu->property("count").toInt(); ++i) {
                QQuickItem* item = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
                if (!item || item->inherits("QQuickMenuSeparator"))
                    continue;
                QQuickItem* keys = findItem(item, "menuItemKeys");
                rows.append({item->property("text").toString(),
                             keys && keys->isVisible() ? keys->property("text").toString() : QString()});
            }
            return rows;
        }
    };

    static QQuickItem* viewerHost(QQuickWindow* window) {
        for (QQuickItem* item : window->findChildren<QQuickItem*>())
            if (QByteArray(item->metaObject()->className()).startsWith("ImageViewerHost"))
                return item;
        return nullptr;
    }

    static void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& test,
                        QList<QQuickItem*>& out) {
        if (test(item))
            out << item;
        for (QQuickItem* child : item->childItems())
            collect(child, test, out);
    }
    static QList<QQuickItem*> collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& test) {
        QList<QQuickItem*> out;
        collect(item, test, out);
        return out;
    }

    // The cell texts of a markdown table that are drawn whole inside it (the table clips what lies outside
    // its rows), and the texts of all its cells.
    static std::pair<QStringList, QStringList> tableCells(QQuickItem* table) {
        const QList<QQuickItem*> clips =
            collect(table, [](QQuickItem* i) { return i->inherits("QQuickFlickable"); });
        QStringList shown, all;
        if (clips.isEmpty())
            return {shown, all};
        for (QQuickItem* cell : collect(table, [](QQuickItem* i) { return i->inherits("QQuickTextEdit"); })) {
            const QString text = cell->property("text").toString();
            all << text;
            const qreal top = cell->mapToItem(clips.first(), QPointF(0, 0)).y();
            if (cell->isVisible() && cell->width() > 0 && top >= 0 &&
                top + cell->height() <= clips.first()->height())
                shown << text;
        }
        return {shown, all};
    }

    // What the cards reach the one image viewer through: its shown source, and open(address).
    static std::unique_ptr<QObject> viewerProbe(QQuickWindow* window) {
        QQmlComponent component(qmlEngine(window));
        component.setData("import QtQuick\nimport Tandry.Cards\nQtObject {\n"
                          "    readonly property string source: ImageViewer.source\n"
                          "    function open(address) { ImageViewer.open(address) }\n}",
                          QUrl("qrc:/viewer-probe.qml"));
        std::unique_ptr<QObject> probe(component.create());
        if (!probe)
            qWarning("viewer probe: %s", qPrintable(component.errorString()));
        return probe;
    }

    // The QML files a window's engine compiles, in order, as the engine's import trace names them.
    static QStringList& compiledFiles() {
        static QStringList files;
        return files;
    }
    static void collectCompiledFiles(QtMsgType, const QMessageLogContext& context, const QString& message) {
        static const QRegularExpression file(QStringLiteral("^\\w+: (qrc:\\S+\\.qml) "));
        const auto match = file.match(message);
        if (QLatin1String(context.category) == QLatin1String("qt.qml.import") && match.hasMatch() &&
            !compiledFiles().contains(match.captured(1)))
            compiledFiles() << match.captured(1);
    }

private slots:
    void initTestCase() {
        // Controls follow the pointer as on a desktop (the offscreen platform turns hover effects off).
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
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
        // Drawn in the UI kit's own face, not whatever the system falls back to.
        QQuickItem* title = nullptr;
        QTRY_VERIFY((title = textItem(window->contentItem(), "Codex and Claude Code mobile client")));
        QCOMPARE(QFontInfo(title->property("font").value<QFont>()).family(), QString("IBM Plex Sans"));

        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/main-window.png"));
    }

    void nothingButTheBackgroundShowsUntilTheStartUpDecides() {
        ShellWindow shell(*context, themeSettings, status);
        UndecidedClient client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* router = find(window, "router");
        QVERIFY(router);
        QTest::qWait(200); // time for a route screen, were one asked for, to be built
        QCOMPARE(router->property("depth").toInt(), 0);
        QVERIFY(!find(window, "welcomeScreen"));
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/undecided.png"));

        client.decide();
        QTRY_VERIFY(find(window, "welcomeScreen"));
        QCOMPARE(router->property("depth").toInt(), 1);
    }

    // The viewer is made on the first open: it shows the latest of two quick opens, takes the keyboard from
    // the screen beneath it, and Escape closes it.
    void theImageViewerShowsTheLatestOpenAndEscapeClosesIt() {
        ShellWindow shell(*context, themeSettings, status);
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(find(window, "welcomeScreen"));
        const std::unique_ptr<QObject> viewer = viewerProbe(window);
        QVERIFY(viewer);

        QVERIFY(
            QMetaObject::invokeMethod(viewer.get(), "open", Q_ARG(QVariant, "qrc:/tandry/icons/32x32.png")));
        QVERIFY(QMetaObject::invokeMethod(viewer.get(), "open",
                                          Q_ARG(QVariant, "qrc:/tandry/icons/128x128.png")));
        QQuickItem* host = nullptr;
        QTRY_VERIFY((host = viewerHost(window)));
        QCOMPARE(host->property("source").toString(), QString("qrc:/tandry/icons/128x128.png"));
        QTRY_VERIFY(host->hasActiveFocus());

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(viewer->property("source").toString(), QString());
        QTRY_VERIFY(!host->isVisible());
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
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const tandry::Theme& colours = shell.ui().themes().theme(theme);
        // The window is painted in the theme's root background, and the frame's first screen in its colours.
        QCOMPARE(window->color(), tandry::themeColor(shell.ui().themes().rootBackground()));
        QCOMPARE(window->color(), tandry::themeColor(colours.color(u"groupped.background")));
        QTRY_VERIFY(find(window, "welcomeScreen"));
        // The screen is built asynchronously: its bindings may still be settling when it is found.
        QTRY_COMPARE(find(window, "welcomeScreen")->property("color").value<QColor>(),
                     tandry::themeColor(colours.color(u"groupped.background")));

        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/main-" + theme + ".png"));

        QObject* bar = window->property("menuBar").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(bar, "aboutRequested"));
        QTRY_VERIFY(find(window, "aboutName"));
        QCOMPARE(find(window, "aboutName")->property("color").value<QColor>(),
                 tandry::themeColor(colours.color(u"text")));
        QTest::qWait(300); // let the dialog's opening transition finish before the picture
        QVERIFY(window->grabWindow().save(shots + "/about-" + theme + ".png"));
    }

    // One window class for the frame and the home screen, decided from the area below the menu bar: never the
    // home screen of one layout in the frame of the other (a blank window). At its smallest (800 x 600) the
    // window leaves less than 600 points below the bar: the phone tabs; a taller one, the sidebar. Pictured
    // with the palette and the About panel over it; the panel's button stands out from its card in every
    // theme.
    void theHomeScreenAndTheFrameShareOneLayout_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("theme");
        for (const QSize size : {QSize(800, 600), QSize(800, 640), QSize(800, 700), QSize(1440, 900)})
            for (const char* theme : {"light", "dark"})
                QTest::addRow("%dx%d-%s", size.width(), size.height(), theme) << size << QString(theme);
    }
    void theHomeScreenAndTheFrameShareOneLayout() {
        QFETCH(QSize, size);
        QFETCH(QString, theme);
        const tandry::FixedThemeSettings stored{theme};
        SignedInClient client; // outlives the window, whose screens read it to the end
        ShellWindow shell(*context, stored, status);
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->size(), size);
        auto* bar = window->property("menuBar").value<QQuickItem*>();
        QVERIFY(bar && bar->isVisible() && bar->height() > 0);
        QQuickItem* frame = findItem(window->contentItem(), "appFrame");
        QVERIFY(frame);
        QTRY_COMPARE(frame->height(), size.height() - bar->height());
        const bool tablet = std::min(frame->width(), frame->height()) >= 600;
        QQuickItem* home = nullptr;
        QTRY_VERIFY((home = findItem(window->contentItem(), "homeScreen")));
        QTRY_COMPARE(home->property("tablet").toBool(), tablet);
        QCOMPARE(frame->property("tablet").toBool(), tablet);
        QCOMPARE(frame->property("sidebarShown").toBool(), tablet);
        if (tablet) {
            QTRY_VERIFY(findItem(window->contentItem(), "sidebar"));
            QVERIFY(!findItem(window->contentItem(), "phoneTabs"));
        } else {
            QQuickItem* tabs = nullptr;
            QTRY_VERIFY((tabs = findItem(window->contentItem(), "phoneTabs")));
            QTRY_VERIFY(tabs->isVisible() && tabs->width() == frame->width());
            QVERIFY(!findItem(window->contentItem(), "sidebar"));
        }
        const QString shots = QDir::currentPath() + "/screenshots/";
        QDir().mkpath(shots);
        const QString tag = QTest::currentDataTag();
        QTest::qWait(300); // the home screen's list settles
        QVERIFY(window->grabWindow().save(shots + "home-" + tag + ".png"));

        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(findItem(window->contentItem(), "commandPalette"));
        QTest::qWait(400); // the palette's opening animation
        QVERIFY(window->grabWindow().save(shots + "palette-" + tag + ".png"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(window->contentItem(), "commandPalette"));

        QVERIFY(QMetaObject::invokeMethod(bar, "aboutRequested"));
        QQuickItem* ok = nullptr;
        QTRY_VERIFY((ok = qobject_cast<QQuickItem*>(find(window, "aboutOk"))));
        QTest::qWait(300); // the dialog's opening transition
        const QImage picture = window->grabWindow();
        QVERIFY(picture.save(shots + "about-" + tag + ".png"));
        // The button's edge against the card: at least the 3:1 that a control's outline needs to be seen.
        const QColor card = tandry::themeColor(shell.ui().themes().theme(theme).color(u"surface"));
        const QPointF left = ok->mapToScene(QPointF(0, ok->height() / 2));
        const qreal scale = picture.devicePixelRatio();
        double edge = 1;
        for (int dx = 0; dx < 3; ++dx)
            edge = std::max(
                edge,
                contrast(picture.pixelColor(int((left.x() + dx) * scale), int(left.y() * scale)), card));
        QVERIFY2(edge >= 3, qPrintable(QString("the OK button's edge has a contrast of %1").arg(edge)));
    }

    // The menu's Sign Out asks first, as the palette does: signing out deletes this device's copy of the
    // secret key, the only way back into the account, and whatever typed would be lost is said too.
    void theMenusSignOutAsksFirst_data() {
        QTest::addColumn<QString>("loss");
        QTest::newRow("a draft would be lost")
            << QString("It also deletes what this device has not handed to the server yet:\n"
                       "• 1 draft typed into sessions and not sent");
        QTest::newRow("nothing else would be lost") << QString();
    }
    void theMenusSignOutAsksFirst() {
        QFETCH(QString, loss);
        LosingClient client;
        client.loss = loss;
        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* bar = window->property("menuBar").value<QQuickItem*>();
        QVERIFY(bar);
        QObject* appMenu = QQmlListReference(bar, "menus").at(0);
        QVERIFY(QMetaObject::invokeMethod(appMenu, "open"));
        QTRY_VERIFY(appMenu->property("opened").toBool());
        QObject* signOut = nullptr;
        for (int i = 0; i < appMenu->property("count").toInt() && !signOut; ++i) {
            QQuickItem* item = nullptr;
            QVERIFY(
                QMetaObject::invokeMethod(appMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i)));
            QObject* action = item ? item->property("action").value<QObject*>() : nullptr;
            if (action && action->property("text").toString() == "Sign Out")
                signOut = action;
        }
        QVERIFY(QMetaObject::invokeMethod(appMenu, "close"));
        QVERIFY(signOut);
        QVERIFY(signOut->property("enabled").toBool());
        QVERIFY(QMetaObject::invokeMethod(signOut, "trigger"));
        QQuickItem* question = nullptr;
        QTRY_VERIFY((question = findItem(window->contentItem(), "alertMessage")) && question->isVisible());
        const QString text = question->property("text").toString();
        QVERIFY2(text.contains("the only way back into this account"), qPrintable(text));
        QVERIFY2(text.endsWith(loss), qPrintable(text));
        QCOMPARE(client.signOuts, 0);
        QTest::qWait(300); // the dialog's opening transition
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        QVERIFY(window->grabWindow().save(shots + "/sign-out-" +
                                          QString(QTest::currentDataTag()).replace(' ', '-') + ".png"));
        QTest::keyClick(window, Qt::Key_Escape); // cancelled: nothing happens
        QTRY_VERIFY(!findItem(window->contentItem(), "alertMessage") ||
                    !findItem(window->contentItem(), "alertMessage")->isVisible());
        QCOMPARE(client.signOuts, 0);
    }

    // The window's own files are the Tandry.Shell module, built (and compiled ahead of time) like the
    // client's screens: a file outside the shell's folder finds them by the module's name.
    void theWindowsFilesAreAModule() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the UI kit's
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Tandry.Shell\nItem { property Component about: AboutDialog {} }",
            QUrl("qrc:/elsewhere/uses-the-shell.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QVERIFY(QFile::exists(QStringLiteral(":/qt/qml/Tandry/Shell/qmldir")));
    }

    // No dialog is open at start, so none is compiled before the window's first frame: each kind is compiled
    // when one first opens.
    void theFirstFrameCompilesNoDialog() {
        const QStringList dialogs{"AlertDialog.qml", "PromptDialog.qml", "BaseModal.qml",
                                  "CommandPaletteModal.qml", "ModalDialogLayer.qml"};
        const auto compiled = [](const QString& name) {
            return std::any_of(compiledFiles().cbegin(), compiledFiles().cend(),
                               [&](const QString& url) { return url.endsWith("/" + name); });
        };
        compiledFiles().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.import.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(collectCompiledFiles);
        const auto restore = qScopeGuard([&] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        SignedInClient client;
        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QVERIFY(frames.wait(10000));
        QVERIFY2(compiled("Main.qml") && compiled("ModalHost.qml"), qPrintable(compiledFiles().join('\n')));
        for (const QString& dialog : dialogs)
            QVERIFY2(!compiled(dialog), qPrintable(dialog + " is compiled before the first frame"));

        QQmlComponent opener(qmlEngine(window));
        opener.setData("import QtQuick\nimport Tandry.Ui\nQtObject {\n"
                       "    Component.onCompleted: Modal.confirm(\"Delete?\", \"\", {}, (v) => {})\n}",
                       QUrl("qrc:/confirm-opener.qml"));
        std::unique_ptr<QObject> open(opener.create(qmlContext(window->contentItem())));
        QVERIFY2(open, qPrintable(opener.errorString()));
        QTRY_VERIFY(findItem(window->contentItem(), "alertMessage"));
        QVERIFY2(compiled("AlertDialog.qml"), qPrintable(compiledFiles().join('\n')));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(window->contentItem(), "alertMessage"));
    }

    // Every menu in the bar opens onto its items, made when it first opens, without a warning; no title in
    // the bar opens an empty strip.
    void theMenuBarShowsOnlyMenusWithItems() {
        QTest::failOnWarning(QRegularExpression("."));
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* bar = window->property("menuBar").value<QQuickItem*>();
        QVERIFY(bar);
        QStringList shown;
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        const QQmlListReference menus(bar, "menus");
        QVERIFY(menus.count() > 0);
        for (qsizetype i = 0; i < menus.count(); ++i) {
            QObject* menu = menus.at(i);
            QQuickItem* title = titleOf(bar, menu);
            QVERIFY(title);
            const qsizetype entries = QQmlListReference(menu, "entries").count();
            QCOMPARE(title->isVisible(), entries > 0);
            if (!title->isVisible()) {
                QCOMPARE(title->width(), 0.0);
                continue;
            }
            shown << menu->property("title").toString();
            QVERIFY(QMetaObject::invokeMethod(menu, "open"));
            QTRY_VERIFY(menu->property("opened").toBool());
            QCOMPARE(menu->property("count").toInt(), int(entries));
            // Its items, made as it opened, are laid out in it: the menu is as tall as they are.
            QTRY_VERIFY(menu->property("height").toReal() > menu->property("count").toInt() * 10);
            QVERIFY(window->grabWindow().save(QDir::currentPath() + "/screenshots/menu-" +
                                              menu->property("title").toString() + ".png"));
            QVERIFY(QMetaObject::invokeMethod(menu, "close"));
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
        QCOMPARE(shown, (QStringList{"Tandry", "File", "Edit", "View", "Window"}));
    }

    // A click opens a menu; the arrow keys go from one menu to the next, never onto an empty one, and each
    // opens onto its items in order, separators included; Escape closes the menu and only the menu: the image
    // viewer open under it stays, and the next Escape is its own again.
    void theMenuBarWorksFromTheKeyboard() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const std::unique_ptr<QObject> viewer = viewerProbe(window);
        QVERIFY(viewer);
        QVERIFY(
            QMetaObject::invokeMethod(viewer.get(), "open", Q_ARG(QVariant, "qrc:/tandry/icons/32x32.png")));
        QQuickItem* host = nullptr;
        QTRY_VERIFY((host = viewerHost(window)));
        QTRY_VERIFY(host->hasActiveFocus());
        auto* bar = window->property("menuBar").value<QQuickItem*>();
        QVERIFY(bar);
        const QQmlListReference menus(bar, "menus");
        const auto openMenu = [&]() -> QObject* {
            for (qsizetype i = 0; i < menus.count(); ++i)
                if (menus.at(i)->property("visible").toBool())
                    return menus.at(i);
            return nullptr;
        };
        const auto itemsOf = [](QObject* menu) {
            QStringList texts;
            for (int i = 0; i < menu->property("count").toInt(); ++i) {
                QQuickItem* item = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
                texts << (!item                                   ? QStringLiteral("?")
                          : item->inherits("QQuickMenuSeparator") ? QStringLiteral("-")
                                                                  : item->property("text").toString());
            }
            return texts;
        };
        QObject* file = menus.at(1);
        QCOMPARE(file->property("title").toString(), QStringLiteral("File"));
        QQuickItem* title = titleOf(bar, file);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
        QTRY_COMPARE(openMenu(), file);
        QCOMPARE(itemsOf(file), (QStringList{"New Session", "-", "Close Window"}));

        const QList<QPair<QString, QStringList>> rightwards{
            {"Edit", {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}},
            {"View", {"Command Palette", "-", "Enter Full Screen"}},
            {"Window", {"Minimize", "Maximize", "-", "Close Window"}},
            {"Tandry", {"About Tandry", "-", "Settings…", "-", "Sign Out", "-", "Quit Tandry"}},
            {"File", {"New Session", "-", "Close Window"}}};
        for (const auto& [name, items] : rightwards) {
            QTest::keyClick(window, Qt::Key_Right);
            QTRY_VERIFY(openMenu() && openMenu()->property("opened").toBool());
            QCOMPARE(openMenu()->property("title").toString(), name);
            QCOMPARE(itemsOf(openMenu()), items);
        }
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(openMenu() && openMenu()->property("opened").toBool());
        QCOMPARE(openMenu()->property("title").toString(), QStringLiteral("Tandry"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QTest::qWait(100);
        QCOMPARE(viewer->property("source").toString(), QString("qrc:/tandry/icons/32x32.png"));
        QVERIFY(host->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(viewer->property("source").toString(), QString());
    }

    // Alt and a title's first letter open that menu from wherever the keyboard is, a text field included;
    // Escape closes it, leaves no title marked and gives the keyboard back.
    void altAndATitlesLetterOpensItsMenu() {
        SignedInClient client;
        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QQuickWindow* window = shownAtHome(shell);
        QVERIFY(window);
        QQmlComponent fieldComponent(qmlEngine(window));
        fieldComponent.setData("import QtQuick\nTextInput { width: 200; height: 30 }",
                               QUrl("qrc:/field.qml"));
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(fieldComponent.create()));
        QVERIFY(field);
        field->setParentItem(window->contentItem());
        const Bar bar(window);
        QTest::mouseMove(window,
                         QPoint(window->width() / 2, window->height() / 2)); // the pointer off the bar
        QStringList opened;
        for (qsizetype i = 0; i < bar.menus.count(); ++i) {
            QQuickItem* title = titleOf(bar.bar, bar.menus.at(i));
            if (!title->isVisible())
                continue;
            const QString name = bar.menus.at(i)->property("title").toString();
            field->forceActiveFocus();
            QTest::keyClick(window, Qt::Key(name.at(0).toUpper().unicode()), Qt::AltModifier);
            QTRY_VERIFY2(bar.open() == bar.menus.at(i), qPrintable("Alt+" + name.left(1) + " opens " + name));
            QTRY_VERIFY(bar.menus.at(i)->property("opened").toBool());
            QVERIFY(!bar.items(bar.menus.at(i)).isEmpty());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!bar.open());
            QTRY_VERIFY2(bar.marked().isEmpty(), qPrintable(bar.marked().join(", ") + " stays marked"));
            QTRY_VERIFY2(field->hasActiveFocus(), "the keyboard goes back to the field");
            opened << name;
        }
        QCOMPARE(opened, (QStringList{"Tandry", "File", "Edit", "View", "Window"}));
        // Nothing was typed into the field on the way.
        QCOMPARE(field->property("text").toString(), QString());
    }

    // Every click on the title of a closed menu opens it, however the last one closed (Escape with the
    // pointer still on the title, a click on the title, a click outside, an item chosen); with the pointer
    // gone, no title stays marked.
    void everyClickOnATitleOpensItsMenu() {
        SignedInClient client;
        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QQuickWindow* window = shownAtHome(shell);
        QVERIFY(window);
        const Bar bar(window);
        const QPoint file = bar.titleCentre("File");
        const QPoint edit = bar.titleCentre("Edit");
        const QPoint away(window->width() / 2, window->height() / 2);
        const auto click = [&](QPoint at) {
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        };
        const auto opens = [&](const QString& name, const char* after) {
            QTRY_VERIFY2(bar.open() == bar.menu(name),
                         qPrintable(QString("a click on %1 after %2 opens nothing").arg(name, after)));
            QTRY_VERIFY(bar.open()->property("opened").toBool());
        };

        click(file);
        opens("File", "nothing");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!bar.open());
        click(file);
        opens("File", "Escape over its title");
        click(file); // closes it
        QTRY_VERIFY(!bar.open());
        click(file);
        opens("File", "a click on its title");
        click(away); // outside: closes it
        QTRY_VERIFY(!bar.open());
        QTRY_VERIFY2(bar.marked().isEmpty(), qPrintable(bar.marked().join(", ") + " stays marked"));
        click(file);
        opens("File", "a click outside");
        click(edit); // from one open menu to the next
        opens("Edit", "File");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!bar.open());
        click(edit);
        opens("Edit", "Escape over its title");
        // An item chosen with the pointer closes the menu.
        QObject* menu = bar.open();
        QQuickItem* selectAll = nullptr;
        for (int i = 0; i < menu->property("count").toInt() && !selectAll; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item && item->property("text").toString() == "Select All")
                selectAll = item;
        }
        QVERIFY(selectAll);
        QTRY_VERIFY(selectAll->isVisible() && selectAll->width() > 0);
        QTRY_COMPARE(menu->property("opacity").toReal(), 1.0); // its opening transition is over
        // As a hand does: the pointer rests on the item (which then shows it) before the button goes down and
        // up.
        const QPoint onItem =
            selectAll->mapToScene(QPointF(selectAll->width() / 2, selectAll->height() / 2)).toPoint();
        QTest::mouseMove(window, onItem);
        (void)QTest::qWaitFor([&] { return selectAll->property("hovered").toBool(); }, 2000);
        QTest::mousePress(window, Qt::LeftButton, {}, onItem);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onItem, 30);
        QTRY_VERIFY(!bar.open());
        QTest::mouseMove(window, away);
        QTRY_VERIFY2(bar.marked().isEmpty(), qPrintable(bar.marked().join(", ") + " stays marked"));
        click(edit);
        opens("Edit", "an item chosen");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!bar.open());
        QTest::mouseMove(window, away);
        QTRY_VERIFY2(bar.marked().isEmpty(), qPrintable(bar.marked().join(", ") + " stays marked"));
    }

    // The items show the keys the program binds, as the platform writes them, and those keys do what the item
    // does.
    void menuItemsShowTheirKeys() {
        SignedInClient client;
        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QQuickWindow* window = shownAtHome(shell);
        QVERIFY(window);
        const Bar bar(window);
        QMap<QString, QString> keys; // item -> the keys it shows
        for (qsizetype i = 0; i < bar.menus.count(); ++i) {
            QObject* menu = bar.menus.at(i);
            if (!titleOf(bar.bar, menu)->isVisible())
                continue;
            QTest::keyClick(window, Qt::Key(menu->property("title").toString().at(0).unicode()),
                            Qt::AltModifier);
            QTRY_VERIFY(menu->property("opened").toBool());
            for (const auto& [text, shown] : bar.items(menu))
                if (!shown.isEmpty())
                    keys.insert(text, shown);
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!bar.open());
        }
        for (const char* item :
             {"New Session", "Settings…", "Command Palette", "Quit Tandry", "Close Window", "Copy", "Paste"})
            QVERIFY2(keys.contains(item), qPrintable(QString(item) + " shows no keys"));
        // What is shown is the platform's own form of a key sequence it reads back.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            const QKeySequence sequence(it.value(), QKeySequence::NativeText);
            QVERIFY2(!sequence.isEmpty() && sequence.toString(QKeySequence::NativeText) == it.value(),
                     qPrintable(it.key() + ": " + it.value()));
        }

        // The keys shown do what the items do.
        const auto press = [&](const QString& item) {
            QTest::keySequence(window, QKeySequence(keys.value(item), QKeySequence::NativeText));
        };
        press("New Session");
        QTRY_COMPARE(client.navigator.currentPath(), QString("/new"));
        client.navigator.popToHome();
        press("Settings…");
        QTRY_COMPARE(client.navigator.currentPath(), QString("/settings"));
        client.navigator.popToHome();
        press("Command Palette");
        QTRY_VERIFY(findItem(window->contentItem(), "commandPalette"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(window->contentItem(), "commandPalette"));
        // And the menu's items do the same.
        QObject* newSession = nullptr;
        for (QObject* object : bar.bar->findChildren<QObject*>())
            if (object->property("text").toString() == "New Session" &&
                object->metaObject()->indexOfMethod("trigger(QObject*)") >= 0)
                newSession = object;
        QVERIFY(newSession);
        QVERIFY(QMetaObject::invokeMethod(newSession, "trigger", Q_ARG(QObject*, nullptr)));
        QTRY_COMPARE(client.navigator.currentPath(), QString("/new"));
        // Quit's keys end the program, with 0.
        QTimer::singleShot(0, window, [&] { press("Quit Tandry"); });
        QTimer::singleShot(10000, qGuiApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
    }

    // A menu opened by Alt and its letter, with its keys, as people see it.
    void picturesOfMenusWithTheirKeys_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* theme : {"light", "dark"})
            for (const QSize& size : {QSize(800, 600), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", theme, size.width(), size.height()) << QString(theme) << size;
    }
    void picturesOfMenusWithTheirKeys() {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        const tandry::FixedThemeSettings stored{theme};
        SignedInClient client;
        ShellWindow shell(*context, stored, status);
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->size(), size);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(findItem(window->contentItem(), "homeScreen"));
        QTest::qWait(300);
        const Bar bar(window);
        const QString shots = QDir::currentPath() + "/screenshots/";
        QDir().mkpath(shots);
        for (const char* name : {"Tandry", "File", "View"}) {
            QTest::keyClick(window, Qt::Key(QChar(name[0]).unicode()), Qt::AltModifier);
            QTRY_VERIFY(bar.open() == bar.menu(name) && bar.open()->property("opened").toBool());
            QTest::qWait(200); // the menu's opening transition
            QVERIFY(window->grabWindow().save(shots + QStringLiteral("menu-keys-%1-%2-%3x%4.png")
                                                          .arg(name, theme)
                                                          .arg(size.width())
                                                          .arg(size.height())));
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!bar.open());
        }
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

    // The menus make their items when first opened, but their shortcuts work from the start.
    void theMenusShortcutsWorkBeforeAnyMenuHasOpened() {
        ShellWindow shell(*context, themeSettings, status);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QObject* bar = window->property("menuBar").value<QObject*>();
        const QQmlListReference menus(bar, "menus");
        for (qsizetype i = 0; i < menus.count(); ++i)
            QCOMPARE(menus.at(i)->property("count").toInt(), 0);
        // Close Window's: the offscreen platform binds no key to Quit, whose action sits beside it.
        QVERIFY(!QKeySequence::keyBindings(QKeySequence::Close).isEmpty());
        QSignalSpy lastClosed(qGuiApp, &QGuiApplication::lastWindowClosed);
        QTimer::singleShot(0, window, [window] { QTest::keySequence(window, QKeySequence::Close); });
        QTimer::singleShot(10000, qGuiApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QGuiApplication::exec(), 0);
        QCOMPARE(lastClosed.size(), 1);
    }

    // Agent replies that end with a table, opened again and again in the window and read from the newest to
    // the oldest: every cell of every table shows once the table is in view (a reply's rows made ahead of the
    // view, over several frames, once drew a table as an empty bar).
    void everyTableCellOfARepliesShowsWhenInView() {
        SignedInClient client;
        const double start = double(QDateTime::currentMSecsSinceEpoch()) - 3600000;
        std::vector<tandry::NormalizedMessage> messages;
        for (int i = 0; i < 8; ++i) {
            tandry::NormalizedMessage question;
            question.id = QString("q%1").arg(i);
            question.createdAt = start + i * 60000;
            question.content = tandry::UserContent{QString("How fast is step %1 now?").arg(i), {}, {}};
            messages.push_back(question);
            QString reply = QString("Step %1 was measured again:\n").arg(i);
            for (int line = 0; line < 3; ++line)
                reply += QString("- run %1 took **%2 ms** less\n").arg(line).arg(i * 10 + line);
            reply += QString("| Case | Before | After |\n|---|---:|---:|\n| run %1 | 12.4 ms | 0.3 ms |\n"
                             "| burst %1 | 610 ms | 14 ms |")
                         .arg(i);
            tandry::NormalizedMessage answer;
            answer.id = QString("a%1").arg(i);
            answer.createdAt = start + i * 60000 + 1000;
            answer.content = tandry::AgentContent{
                {tandry::NormalizedText{reply, answer.id + "-u", std::nullopt}}, std::nullopt};
            messages.push_back(answer);
        }
        client.storage.applyMessages("s1", messages);

        ShellWindow shell(*context, themeSettings, status);
        shell.setClient(&client);
        QVERIFY(shell.create());
        QQuickWindow* window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (int opening = 0; opening < 6; ++opening) {
            client.navigator.push("/session/s1");
            QQuickItem* list = nullptr;
            QTRY_VERIFY((list = findItem(window->contentItem(), "chatList")) && list->isVisible());
            QTRY_VERIFY(
                !collect(list, [](QQuickItem* i) { return i->property("layoutFor").isValid(); }).isEmpty());
            QTest::qWait(700); // the list holds its newest end while it settles
            // From the newest message to the oldest, each brought to the middle of the list in turn (the rows
            // ahead of it made for the list's cache); each table wholly in the window is checked.
            QSet<QString> seen;
            const int count = list->property("count").toInt();
            QCOMPARE(count, 16);
            // Newest first: a reply at every even row.
            for (int index = 0; index < count; index += 2) {
                const QString reply = QString("run %1").arg(7 - index / 2);
                for (int attempt = 0; attempt < 100 && !seen.contains(reply); ++attempt) {
                    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                                      Q_ARG(int, 1 /* ListView.Center */)));
                    QTest::qWait(20);
                    const QList<QQuickItem*> tables = collect(list, [](QQuickItem* i) {
                        return i->property("layoutFor").isValid() && i->isVisible();
                    });
                    for (QQuickItem* table : tables) {
                        const QPointF top = table->mapToItem(list, QPointF(0, 0));
                        if (top.y() < 0 || top.y() + table->height() > list->height())
                            continue; // not wholly in view
                        const auto [shown, all] = tableCells(table);
                        QVERIFY2(all.size() == 9 && shown == all,
                                 qPrintable(QString("opening %1: of the cells %2 only %3 show")
                                                .arg(opening)
                                                .arg(all.join(", "), shown.join(", "))));
                        seen << all.value(3);
                    }
                }
            }
            // Every reply's table was looked at.
            QVERIFY2(seen.size() == 8, qPrintable(QStringList(seen.values()).join(", ")));
            client.navigator.back();
            QTRY_VERIFY(!findItem(window->contentItem(), "chatList"));
        }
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

    void eachWindowReachesItsOwnBridgeClientAndStatus() {
        // Two windows built before either loads its QML: each engine still finds its own objects, and each
        // window's frame shows its own client.
        RootStatus firstStatus;
        RootStatus secondStatus;
        ShellWindow first(*context, themeSettings, firstStatus);
        ShellWindow second(*context, themeSettings, secondStatus);
        ClientHandle firstClient;
        ClientHandle secondClient;
        first.setClient(&firstClient);
        second.setClient(&secondClient);
        QVERIFY(first.create());
        QVERIFY(second.create());
        const auto evaluate = [](ShellWindow& shell, const QString& expression) {
            QQmlExpression reading(qmlContext(shell.mainWindow()), shell.mainWindow(), expression);
            return reading.evaluate().value<QObject*>();
        };
        for (auto [shell, client, status] : {std::tuple{&first, &firstClient, &firstStatus},
                                             std::tuple{&second, &secondClient, &secondStatus}}) {
            QCOMPARE(evaluate(*shell, "Bridge"), static_cast<QObject*>(shell->bridge()));
            QCOMPARE(evaluate(*shell, "RootStatus"), static_cast<QObject*>(status));
            QCOMPARE(find(shell->mainWindow(), "appFrame")->property("client").value<QObject*>(),
                     static_cast<QObject*>(client));
        }
        // A link handed to one window moves only that window's navigator.
        first.openLink("tandry://session/one");
        QCOMPARE(firstClient.navigator.currentPath(), QString("/session/one"));
        QCOMPARE(secondClient.navigator.currentPath(), QString("/"));
    }

    // Each route builds its screen over the screen's own model, with the route's parameters.
    void routesOpenTheirScreens_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("model"); // the screen's model: which screen was built
        QTest::addColumn<QString>("id");    // the route's id, where it names one
        QTest::newRow("files") << "/session/abc/files"
                               << "tandry::FilesModel"
                               << "abc";
        QTest::newRow("file") << "/session/abc/file?path=src%2Fmain.cpp"
                              << "tandry::FileViewerModel"
                              << "abc";
        QTest::newRow("new") << "/new?prompt=hi"
                             << "tandry::NewSessionModel" << QString();
        QTest::newRow("pick-machine") << "/new/pick/machine"
                                      << "tandry::MachinePickerModel" << QString();
        QTest::newRow("pick-path") << "/new/pick/path?machineId=m1"
                                   << "tandry::PathPickerModel" << QString();
        QTest::newRow("machine") << "/machine/m1"
                                 << "tandry::MachineScreenModel" << QString();
    }
    void routesOpenTheirScreens() {
        QFETCH(QString, route);
        QFETCH(QString, model);
        QFETCH(QString, id);
        ShellWindow shell(*context, themeSettings, status);
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        QVERIFY(QTest::qWaitForWindowExposed(shell.mainWindow()));
        client.navigator.push(route);
        const QString pageName = "routePage:" + client.navigator.currentPath();
        QTRY_VERIFY(findItem(shell.mainWindow()->contentItem(), pageName));
        QQuickItem* page = findItem(shell.mainWindow()->contentItem(), pageName);
        QTRY_VERIFY(page->property("screenItem").value<QObject*>());
        QCOMPARE(page->property("failure").toString(), QString());
        QObject* screen = page->property("screenItem").value<QObject*>();
        QObject* screenModel = screen->property("model").value<QObject*>();
        QVERIFY(screenModel);
        QVERIFY2(screenModel->inherits(qPrintable(model)), screenModel->metaObject()->className());
        if (id.isNull())
            return;
        QCOMPARE(screen->property("routeParams").toMap().value("id").toString(), id);
        QTest::qWait(300); // the push transition
        QVERIFY(shell.mainWindow()->grabWindow().save(QDir::currentPath() + "/screenshots/route-" +
                                                      QTest::currentDataTag() + ".png"));
    }

    // The desktop hands a link to a second launch of the program: it passes the link to the running window
    // and leaves, and the running window shows the link's screen with home beneath it.
    void aSecondLaunchsLinkOpensItsScreen() {
        QTemporaryDir runtime;
        const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto socketPath = SingleInstance::defaultSocketPath();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        QVERIFY(socketPath);
        SingleInstance running(*socketPath);
        QCOMPARE(running.launch(QString()), SingleInstance::Launch::Running);
        ShellWindow shell(*context, themeSettings, status);
        ClientHandle client;
        shell.setClient(&client);
        QVERIFY(shell.create());
        connect(&running, &SingleInstance::messageReceived, &shell, &ShellWindow::openLink);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", runtime.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        second.setProcessEnvironment(env);
        second.start(TANDRY_BINARY, {"tandry://session/abc"});
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);

        const QString pageName = QStringLiteral("routePage:/session/abc");
        QTRY_VERIFY(findItem(shell.mainWindow()->contentItem(), pageName));
        QCOMPARE(client.navigator.depth(), 2); // home beneath
        QQuickItem* page = findItem(shell.mainWindow()->contentItem(), pageName);
        QTRY_VERIFY(page->property("screenItem").value<QObject*>());
        QCOMPARE(page->property("failure").toString(), QString());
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
