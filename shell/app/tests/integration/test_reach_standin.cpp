#include "../keyboard_walk.h"
#include "app/client_root.h"
#include "app/shell_window.h"
#include "connection/server_address.h"
#include "frame/navigator.h"
#include "standin.h"
#include "store/storage.h"
#include "stored_credentials.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::shell;
using tandry::testing::clickItem;
using tandry::testing::findItem;
using tandry::testing::findShown;
using tandry::testing::StandIn;
using tandry::testing::tabToNext;

// The screens that had no way in are reached in the program's own window (menu bar included), by mouse and
// by keyboard, on the narrow window (the phone tabs) and a large one (the sidebar): friends and a friend's
// profile, every connection screen the settings home lists, and the server screen (the stand-in is a server
// of the user's own choosing). The narrow window's three tabs, and what the large one shows in their place,
// are pictured in light and dark.
class TestReachStandIn : public QObject {
    Q_OBJECT
    StandIn standIn;
    std::unique_ptr<ApplicationContext> context;
    RootStatus status;

    // An account with one friend, signed in from its stored credentials, Rooms on.
    struct SignedIn {
        QTemporaryDir data;
        std::unique_ptr<ClientRoot> root;
        QString friendId;
    };
    std::unique_ptr<SignedIn> signIn() {
        auto signedIn = std::make_unique<SignedIn>();
        const StandIn::Account me = standIn.createAccount();
        const StandIn::Account other = standIn.createAccount();
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        standIn.control("PUT", "/control/accounts/" + me.id + "/profile",
                        QJsonObject{{"username", "ada" + tag}, {"firstName", "Ada"}});
        standIn.control(
            "PUT", "/control/accounts/" + other.id + "/profile",
            QJsonObject{{"username", "grace" + tag}, {"firstName", "Grace"}, {"lastName", "Hopper"}});
        befriend(other.token, me.id);
        befriend(me.token, other.id);
        signedIn->friendId = other.id;
        ServerAddress(signedIn->data.path()).setServerUrl(standIn.url());
        QCoro::waitFor(testing::storeCredentials(signedIn->data.path(), {me.token, me.secret}));
        signedIn->root =
            std::make_unique<ClientRoot>(signedIn->data.path(), &status, TokenStorage::Backend::FileOnly);
        signedIn->root->start();
        if (!QTest::qWaitFor([&] { return signedIn->root->signedIn(); }, 10000))
            return nullptr;
        signedIn->root->storage().setSetting(QStringLiteral("roomsEnabled"), true);
        signedIn->root->storage().setLocalSetting(QStringLiteral("commandPaletteEnabled"), true);
        if (!QTest::qWaitFor([&] { return signedIn->root->storage().state().friends.size() == 1; }, 10000))
            return nullptr;
        return signedIn;
    }
    void befriend(const QString& fromToken, const QString& toId) {
        QNetworkRequest request(QUrl(standIn.url() + "/v1/friends/add"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + fromToken.toUtf8());
        QNetworkReply* reply =
            standIn.network()->post(request, QJsonDocument(QJsonObject{{"uid", toId}}).toJson());
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        reply->deleteLater();
    }

    // The program's window over `root`, at `size`, shown.
    static bool show(ShellWindow& shell, ClientRoot& root, QSize size) {
        shell.setClient(&root);
        if (!shell.create())
            return false;
        QQuickWindow* window = shell.mainWindow();
        window->resize(size);
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        window->requestActivate();
        return QTest::qWaitFor([&] { return window->size() == size; }, 5000);
    }

    // The route's screen was built, without failing.
    static bool screenShown(QQuickWindow* window, const QString& path) {
        QQuickItem* page = findShown(window->contentItem(), "routePage:" + path);
        return page && page->property("screenItem").value<QObject*>() &&
               page->property("failure").toString().isEmpty();
    }

    // One way of working the window: a control is reached and used by mouse or by keyboard.
    struct Hand {
        QQuickWindow* window;
        bool keyboard;
        // Uses the control named `name` (the one a person sees); false when there is none.
        bool use(const QString& name) const {
            QQuickItem* control = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (control = findShown(window->contentItem(), name)) != nullptr; }, 5000))
                return false;
            if (!keyboard) {
                clickItem(window, control);
                return true;
            }
            if (tabToNext(window, {name}, 150) != name)
                return false;
            QTest::keyClick(window, Qt::Key_Return);
            return true;
        }
        // Back to the screen before, by the top screen's back button or the platform's Back key.
        void back(const QString& top) const {
            if (keyboard) {
                QTest::keySequence(window, QKeySequence::Back);
                return;
            }
            QQuickItem* page = findShown(window->contentItem(), "routePage:" + top);
            if (QQuickItem* button = page ? findShown(page, "headerBack") : nullptr)
                clickItem(window, button);
        }
    };

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP("no stand-in server");
        context = buildApplicationContext();
    }

    void screensAreReachedFromTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("keyboard");
        for (const QSize size : {QSize(800, 600), QSize(1440, 900)})
            for (const bool keyboard : {false, true})
                QTest::addRow("%dx%d-%s", size.width(), size.height(), keyboard ? "keyboard" : "mouse")
                    << size << keyboard;
    }
    void screensAreReachedFromTheWindow() {
        QFETCH(QSize, size);
        QFETCH(bool, keyboard);
        const auto signedIn = signIn();
        QVERIFY(signedIn);
        ClientRoot& root = *signedIn->root;
        frame::Navigator& nav = root.navigator();
        FixedThemeSettings theme{QStringLiteral("light")};
        ShellWindow shell(*context, theme, status);
        QVERIFY(show(shell, root, size));
        QQuickWindow* window = shell.mainWindow();
        const bool narrow = size.height() == 600;
        QTRY_VERIFY(findShown(window->contentItem(), narrow ? "phoneTabs" : "sidebar"));
        const Hand hand{window, keyboard};

        // The settings home: the narrow window's tab, or the sidebar's profile row.
        QVERIFY(hand.use(narrow ? "tab:settings" : "sidebarProfilePress"));
        if (!narrow)
            QTRY_COMPARE(nav.currentPath(), QStringLiteral("/settings"));
        QTRY_VERIFY(findShown(window->contentItem(), "friendsRow"));
        QTest::qWait(300);
        const QString home = nav.currentPath();

        // A control used, and the path it must lead to; no control: back.
        struct Step {
            QString control;
            QString path;
        };
        const QString friendPath = "/user/" + signedIn->friendId;
        // Friends, a friend's profile from the list, and the search.
        QList<Step> steps{{"friendsRow", "/friends"}, {"user:" + signedIn->friendId, friendPath},
                          {{}, "/friends"},           {"addFriendButton", "/friends/search"},
                          {{}, "/friends"},           {{}, home}};
        // Every connection screen of Connected Accounts.
        for (const char* row : {"gemini", "qwen", "tui", "openclaw"})
            steps << Step{QString(row) + "Row", "/settings/connect/" + QString(row)} << Step{{}, home};
        // The server screen (the stand-in is a server of the user's choosing): the narrow window's settings
        // header, and the account screen's server row.
        QVERIFY(!root.customServer().isEmpty());
        if (narrow)
            steps << Step{"tabServer", "/server"} << Step{{}, home};
        steps << Step{"accountRow", "/settings/account"} << Step{"serverRow", "/server"}
              << Step{{}, "/settings/account"} << Step{{}, home};
        for (const Step& step : steps) {
            if (step.control.isEmpty())
                hand.back(nav.currentPath());
            else
                QVERIFY2(hand.use(step.control), qPrintable("no way to " + step.control));
            QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), step.path, 5000);
            if (!step.control.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(screenShown(window, step.path), 5000);
            QTest::qWait(300); // the transition: the screen stands where it will be used
        }

        // The palette's Friends command.
        nav.popToHome();
        QTRY_VERIFY(!findShown(window->contentItem(), "commandPalette"));
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(findShown(window->contentItem(), "commandPalette"));
        for (const QChar c : QStringLiteral("Friends"))
            QTest::keyClick(window, c.toLatin1());
        QTest::qWait(100);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nav.currentPath(), QStringLiteral("/friends"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screenShown(window, "/friends"), 5000);
    }

    // The narrow window's three tabs, and what the large window shows in their place, in light and dark.
    void tabsPictured_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* theme : {"light", "dark"})
            for (const QSize size : {QSize(800, 600), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", theme, size.width(), size.height()) << QString(theme) << size;
    }
    void tabsPictured() {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        const auto signedIn = signIn();
        QVERIFY(signedIn);
        ClientRoot& root = *signedIn->root;
        frame::Navigator& nav = root.navigator();
        const FixedThemeSettings stored{theme};
        ShellWindow shell(*context, stored, status);
        QVERIFY(show(shell, root, size));
        QQuickWindow* window = shell.mainWindow();
        const bool narrow = size.height() == 600;
        const QString shots = QDir::currentPath() + "/screenshots/";
        QDir().mkpath(shots);
        const auto picture = [&](const QString& tab) {
            QTest::qWait(600); // lists settle, transitions end
            QVERIFY(window->grabWindow().save(shots + QStringLiteral("tabs-%1-%2x%3-%4.png")
                                                          .arg(theme)
                                                          .arg(size.width())
                                                          .arg(size.height())
                                                          .arg(tab)));
        };
        if (narrow) {
            QQuickItem* tabs = nullptr;
            QTRY_VERIFY((tabs = findShown(window->contentItem(), "phoneTabs")));
            for (const char* tab : {"rooms", "sessions", "settings"}) {
                QQuickItem* button = nullptr;
                QTRY_VERIFY((button = findShown(tabs, QStringLiteral("tab:") + tab)) && button->width() > 0);
                clickItem(window, button);
                QTRY_COMPARE(tabs->property("active").toString(), QString(tab));
                if (QString(tab) == "settings")
                    QTRY_VERIFY(findShown(tabs, "friendsRow"));
                if (QString(tab) == "rooms")
                    QTRY_VERIFY(findShown(tabs, "topLine"));
                picture(tab);
            }
            return;
        }
        QTRY_VERIFY(findShown(window->contentItem(), "sidebar"));
        picture("sessions");
        QQuickItem* segment = nullptr;
        QTRY_VERIFY((segment = findShown(window->contentItem(), "segment:rooms")) && segment->width() > 0);
        clickItem(window, segment);
        QTRY_VERIFY(findShown(window->contentItem(), "topLine"));
        picture("rooms");
        nav.popToHome();
        QTRY_VERIFY((segment = findShown(window->contentItem(), "segment:sessions")));
        clickItem(window, segment);
        QQuickItem* settings = nullptr;
        QTRY_VERIFY((settings = findShown(window->contentItem(), "sidebarProfilePress")));
        clickItem(window, settings);
        QTRY_VERIFY(findShown(window->contentItem(), "friendsRow"));
        picture("settings");
    }
};

QTEST_MAIN(TestReachStandIn)
#include "test_reach_standin.moc"
