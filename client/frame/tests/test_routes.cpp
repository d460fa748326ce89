/*
 * Checks how the desktop frame turns paths into screens and what it decides about the window
 * around them. The route table and matchRoute() are tested first, then the Navigator, which uses
 * them to describe a path and to keep a stack of entries with home at the bottom. The later tests
 * cover mostly plain functions: the answer to a live action, the session for the voice shortcut,
 * one-time text selections, sidebar widths, count badges and the voice bar. Where stored sessions
 * or texts are needed, each test builds its own store in a temporary directory.
 */
#include "frame/navigator.h"
#include "frame/route_actions.h"
#include "frame/route_table.h"
#include "frame/voice_bar.h"
#include "frame/window_rules.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A store with no sync engine behind it: synced settings apply locally.
inline tandry::Storage::Hooks standalone() {
    tandry::Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

using namespace tandry;
using namespace tandry::frame;

namespace {

// A concrete path for a pattern: every "<name>" becomes "v-name".
QString samplePath(const QString& pattern) {
    // For example, "/session/<id>/message/<messageId>" becomes
    // "/session/v-id/message/v-messageId". The expression accepts letters only, so a parameter
    // name with a digit or an underscore would stay unreplaced.
    QString path = pattern;
    path.replace(QRegularExpression(QStringLiteral("<([A-Za-z]+)>")), QStringLiteral("v-\\1"));
    return path;
}

// Reduces the stack to its paths, bottom first, so that a test can compare the whole stack at
// once.
QStringList stackPaths(const Navigator& navigator) {
    QStringList paths;
    for (const auto& entry : navigator.stack())
        paths << entry.path;
    return paths;
}

} // namespace

class TestRoutes : public QObject {
    Q_OBJECT
private slots:
    // Every row of the table is reachable: no other route shadows it, and its parameters come back named.
    void everyRouteMatchesItsOwnPath() {
        QSet<QString> patterns;
        for (const Route& route : routeTable()) {
            // A repeated pattern could never be reached through its second row, so duplicates fail
            // here by name.
            QVERIFY2(!patterns.contains(route.pattern), qPrintable(route.pattern));
            patterns.insert(route.pattern);
            const auto match = matchRoute(samplePath(route.pattern));
            QVERIFY2(match, qPrintable(route.pattern));
            QCOMPARE(match->route->pattern, route.pattern);
            QVERIFY(route.screen.startsWith(QLatin1String("qrc:/qt/qml/Tandry/")));
            QVERIFY(route.screen.endsWith(QLatin1String("Screen.qml")));
            // Cutting one character from each end turns "<id>" into "id", whose value must be the
            // "v-id" that samplePath() put in that place.
            for (const QString& segment : route.pattern.split('/')) {
                if (segment.startsWith('<'))
                    QCOMPARE(match->params.value(segment.mid(1, segment.size() - 2)).toString(),
                             "v-" + segment.mid(1, segment.size() - 2));
            }
        }
        QCOMPARE(routeTable().front().pattern, QString("/"));
        // The exact count makes an accidental loss or addition visible; a deliberate change to the
        // table has to update this number.
        QCOMPARE(int(routeTable().size()), 80);
    }

    void matchesPathsWithQueriesAndEncodedSegments_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("home") << "/"
                              << "/" << QVariantMap{};
        QTest::newRow("session") << "/session/abc"
                                 << "/session/<id>" << QVariantMap{{"id", "abc"}};
        // The path is split before it is decoded: %2F stays inside one segment and becomes a slash
        // only in the parameter value.
        QTest::newRow("encoded id") << "/session/a%2Fb%20c"
                                    << "/session/<id>" << QVariantMap{{"id", "a/b c"}};
        // The literal route wins over "/session/<id>", which would otherwise match with the id
        // "recent".
        QTest::newRow("recent is not a session") << "/session/recent"
                                                 << "/session/recent" << QVariantMap{};
        QTest::newRow("join is not a session") << "/session/join"
                                               << "/session/join" << QVariantMap{};
        QTest::newRow("files") << "/session/s1/files"
                               << "/session/<id>/files" << QVariantMap{{"id", "s1"}};
        // Query values are decoded and put in the same map as the parameters taken from segments.
        QTest::newRow("file with path")
            << "/session/s1/file?path=src%2Fa.cpp"
            << "/session/<id>/file" << QVariantMap{{"id", "s1"}, {"path", "src/a.cpp"}};
        QTest::newRow("message") << "/session/s/message/m"
                                 << "/session/<id>/message/<messageId>"
                                 << QVariantMap{{"id", "s"}, {"messageId", "m"}};
        QTest::newRow("new with query") << "/new?prompt=hello%20there&dataId=7"
                                        << "/new" << QVariantMap{{"prompt", "hello there"}, {"dataId", "7"}};
        // When a query key has the name of a segment parameter, the segment's value is kept, so a
        // query cannot switch the screen to another machine.
        QTest::newRow("query does not override a segment") << "/machine/m1?id=evil"
                                                           << "/machine/<id>" << QVariantMap{{"id", "m1"}};
        QTest::newRow("artifacts new is literal") << "/artifacts/new"
                                                  << "/artifacts/new" << QVariantMap{};
        QTest::newRow("artifact") << "/artifacts/x"
                                  << "/artifacts/<id>" << QVariantMap{{"id", "x"}};
        QTest::newRow("agent config new") << "/agents/configs/new"
                                          << "/agents/configs/new" << QVariantMap{};
        // The whole fragment is stored under "fragment" and is not split at its equals sign.
        QTest::newRow("terminal key in fragment")
            << "/terminal/connect#key=abc"
            << "/terminal/connect" << QVariantMap{{"fragment", "key=abc"}};
        QTest::newRow("trailing slash") << "/settings/"
                                        << "/settings" << QVariantMap{};
        QTest::newRow("live action") << "/live-action?sid=S&pid=P&do=allow"
                                     << "/live-action"
                                     << QVariantMap{{"sid", "S"}, {"pid", "P"}, {"do", "allow"}};
    }
    void matchesPathsWithQueriesAndEncodedSegments() {
        QFETCH(QString, path);
        QFETCH(QString, pattern);
        QFETCH(QVariantMap, params);
        const auto match = matchRoute(path);
        QVERIFY(match);
        QCOMPARE(match->route->pattern, pattern);
        QCOMPARE(match->params, params);
    }

    void unknownPathsMatchNothing() {
        // Besides unknown names, the list holds a known prefix without its parameter, too many
        // segments, a path with no leading slash, an empty path and an empty segment in the
        // middle. None may fall back to a nearby route.
        for (const char* path : {"/nope", "/session", "/session/a/b/c", "relative", "", "/session//files",
                                 "/dev/unknown-screen", "/new/pick"})
            QVERIFY2(!matchRoute(QString::fromUtf8(path)), path);
    }

    // The rows tell apart two kinds of empty title. For "/machine/m" the screen supplies it, so
    // titleFromScreen is true; for "/session/x/info" the header is shown with no title and the
    // flag stays false.
    void headerOptionsFollowTheTable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fromScreen");
        QTest::addColumn<QString>("backKey");
        QTest::addColumn<QString>("presentation");
        QTest::newRow("home") << "/" << false << "" << false << "common.back"
                              << "push";
        QTest::newRow("session") << "/session/x" << false << "" << false << "common.back"
                                 << "push";
        QTest::newRow("info untitled") << "/session/x/info" << true << "" << false << "common.back"
                                       << "push";
        QTest::newRow("file viewer") << "/session/x/file" << true << "File Viewer" << false << "common.files"
                                     << "push";
        QTest::newRow("new session") << "/new" << true << "Start New Session" << false << "common.back"
                                     << "modal";
        QTest::newRow("machine") << "/machine/m" << true << "" << true << "common.back"
                                 << "push";
        QTest::newRow("live action") << "/live-action" << false << "" << false << "common.back"
                                     << "none";
        QTest::newRow("voice") << "/voice" << false << "" << false << "common.back"
                               << "none";
        QTest::newRow("settings") << "/settings" << true << "Settings" << false << "common.home"
                                  << "push";
        QTest::newRow("claude literal")
            << "/settings/connect/claude" << true << "Connect to Claude" << false << "common.back"
            << "push";
        QTest::newRow("rooms modal") << "/rooms/search" << false << "" << false << "common.back"
                                     << "modal";
        QTest::newRow("new agent config")
            << "/agents/configs/new" << true << "New Webhook Agent" << false << "common.cancel"
            << "modal";
        QTest::newRow("task details") << "/tand/view?id=1" << true << "Task Details" << false << "common.back"
                                      << "modal";
        QTest::newRow("dev colors") << "/dev/colors" << true << "Colors" << false << "common.back"
                                    << "push";
        QTest::newRow("dev logs") << "/dev/logs" << true << "" << true << "common.back"
                                  << "push";
        QTest::newRow("dev device info")
            << "/dev/device-info" << true << "Device Info" << false << "common.back"
            << "push";
        QTest::newRow("dev build constants") << "/dev/build-constants" << true << "" << true << "common.back"
                                             << "push";
        QTest::newRow("dev styles demo") << "/dev/styles-demo" << true << "" << true << "common.back"
                                         << "push";
    }
    void headerOptionsFollowTheTable() {
        QFETCH(QString, path);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        QFETCH(bool, fromScreen);
        QFETCH(QString, backKey);
        QFETCH(QString, presentation);
        Navigator navigator;
        // describe() works on a path that was not pushed, so the table can be checked on a fresh
        // Navigator.
        const QVariantMap entry = navigator.describe(path);
        QVERIFY(entry.value("found").toBool());
        QCOMPARE(entry.value("headerShown").toBool(), shown);
        QCOMPARE(entry.value("title").toString(), title);
        QCOMPARE(entry.value("titleFromScreen").toBool(), fromScreen);
        QCOMPARE(entry.value("backKey").toString(), backKey);
        QCOMPARE(entry.value("presentation").toString(), presentation);
    }

    // Routes whose module is not compiled in show the "coming later" screen; an unknown path the not-found
    // one.
    void screensFallBackSensibly() {
        Navigator navigator;
        QCOMPARE(navigator.describe("/rooms").value("screen").toString(), comingLaterScreen);
        QCOMPARE(navigator.describe("/does/not/exist").value("screen").toString(), notFoundScreen);
        QCOMPARE(navigator.describe("/does/not/exist").value("found").toBool(), false);
    }

    void navigatorKeepsHomeAtTheBottom() {
        Navigator navigator;
        QSignalSpy pushed(&navigator, &Navigator::pushed);
        QSignalSpy popped(&navigator, &Navigator::popped);
        QSignalSpy reset(&navigator, &Navigator::reset);
        QCOMPARE(stackPaths(navigator), QStringList{"/"});
        // At home there is nothing to go back to: back() returns false and the home entry stays.
        QVERIFY(!navigator.back());

        // A deep link gives the stack home plus its target, so Back leads home even though the
        // user never opened that screen; it is announced by reset.
        navigator.openDeepLink("/session/abc");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/session/abc"}));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(navigator.selectedSessionId(), QString("abc"));
        QVERIFY(navigator.back());
        QCOMPARE(navigator.currentPath(), QString("/"));
        // The selected session follows the stack: once its screen is gone, the id is empty.
        QCOMPARE(navigator.selectedSessionId(), QString());

        // A modal over a screen: back returns to the screen under it.
        navigator.push("/session/abc");
        navigator.push("/new");
        QCOMPARE(navigator.current().value("presentation").toString(), QString("modal"));
        navigator.back();
        QCOMPARE(navigator.currentPath(), QString("/session/abc"));

        // Replacing swaps the top without growing the stack; replacing at home pushes.
        navigator.replace("/session/def");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/session/def"}));
        navigator.popToHome();
        navigator.replace("/settings");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/settings"}));
        // Going "home" by push or replace pops back to the bottom instead of stacking a second home.
        navigator.push("/");
        QCOMPARE(stackPaths(navigator), QStringList{"/"});
        // A deep link to home must not put a second home above the first.
        navigator.openDeepLink("/");
        QCOMPARE(stackPaths(navigator), QStringList{"/"});

        // An unknown path is still an entry: the not-found screen, with Back.
        navigator.push("/nowhere");
        QCOMPARE(navigator.current().value("found").toBool(), false);
        QVERIFY(navigator.back());
        // These are lower bounds, so the test does not fix how many signals replace() and
        // popToHome() send.
        QVERIFY(pushed.count() >= 3);
        QVERIFY(popped.count() >= 3);
    }

    void navigateToSessionKeepsOneSessionScreen() {
        Navigator navigator;
        navigator.push("/settings");
        navigator.navigateToSession("a");
        // The file screens above session "a" belong to it, so moving to "b" has to remove them
        // together with the session screen, while "/settings" below stays.
        navigator.push("/session/a/files");
        navigator.push("/session/a/file?path=x");
        navigator.navigateToSession("b");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/settings", "/session/b"}));
        // The spy is created after the first move to "b", so it sees only the repeated call, which
        // must change nothing.
        QSignalSpy changed(&navigator, &Navigator::changed);
        navigator.navigateToSession("b");
        QCOMPARE(changed.count(), 0);
        // An id with a slash has to be encoded in the path, or it would read as two segments; the
        // parameter and the selected id give it back decoded.
        navigator.navigateToSession("c/d");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/settings", "/session/c%2Fd"}));
        QCOMPARE(navigator.current().value("params").toMap().value("id").toString(), QString("c/d"));
        QCOMPARE(navigator.selectedSessionId(), QString("c/d"));
        const quint64 key = navigator.stack().back().key;
        navigator.navigateToSession("e");
        QVERIFY(navigator.stack().back().key != key); // every entry gets its own key
    }

    // A second new-session screen would take the first one's picker choices: asking again brings back the
    // open one (with its pickers above it gone) and never stacks another.
    void oneNewSessionScreenAtMost() {
        Navigator navigator;
        navigator.push("/new");
        // The key identifies the entry itself. Comparing paths alone could not tell the kept
        // screen from a new one opened at the same path.
        const quint64 key = navigator.stack().back().key;
        QSignalSpy pushed(&navigator, &Navigator::pushed);
        QSignalSpy popped(&navigator, &Navigator::popped);
        navigator.push("/new");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/new"}));
        // A sum of zero means that neither signal was sent, as neither count can be negative.
        QCOMPARE(pushed.count() + popped.count(), 0);
        navigator.push("/new/pick/machine");
        // The open entry keeps its path "/new": asking with another query removes the picker above
        // it but does not give the entry that query.
        navigator.push("/new?prompt=again");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/new"}));
        QCOMPARE(navigator.stack().back().key, key);
        QCOMPARE(popped.count(), 1);
        // The signal's argument is the number of entries removed, here just the picker.
        QCOMPARE(popped.first().first().toInt(), 1);
        // Elsewhere in the stack too: the screens above it make way.
        navigator.push("/settings");
        navigator.push("/new");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/new"}));
        // Once it is closed, a new one opens as usual.
        navigator.back();
        navigator.push("/new");
        QCOMPARE(stackPaths(navigator), (QStringList{"/", "/new"}));
        // A different key shows that the closed entry was not brought back.
        QVERIFY(navigator.stack().back().key != key);
    }

    void liveActionAnswersOnlyAPendingRequest_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("target");
        const int none = int(LiveActionPlan::Call::None);
        QTest::newRow("allow") << QVariantMap{{"sid", "S"}, {"pid", "P"}, {"do", "allow"}}
                               << int(LiveActionPlan::Call::Allow) << "/session/S";
        QTest::newRow("deny") << QVariantMap{{"sid", "S"}, {"pid", "P"}, {"do", "deny"}}
                              << int(LiveActionPlan::Call::Deny) << "/session/S";
        // Only "allow" and "deny" lead to a call; another word still opens the session.
        QTest::newRow("other answer")
            << QVariantMap{{"sid", "S"}, {"pid", "P"}, {"do", "maybe"}} << none << "/session/S";
        QTest::newRow("no request") << QVariantMap{{"sid", "S"}, {"do", "allow"}} << none << "/session/S";
        // With no session named there is nothing to open, so the target is home.
        QTest::newRow("nothing") << QVariantMap{{"do", "allow"}} << none << "/";
        // "Q" is not among the requests of session S, so the answer is dropped, yet the user still
        // lands on the session.
        QTest::newRow("not pending") << QVariantMap{{"sid", "S"}, {"pid", "Q"}, {"do", "allow"}} << none
                                     << "/session/S";
        // The target is built from the id alone, even if the store has no such session.
        QTest::newRow("unknown session")
            << QVariantMap{{"sid", "X"}, {"pid", "P"}, {"do", "allow"}} << none << "/session/X";
    }
    void liveActionAnswersOnlyAPendingRequest() {
        QFETCH(QVariantMap, params);
        QFETCH(int, call);
        QFETCH(QString, target);
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence persistence(kv);
        Storage storage(persistence, standalone());
        // The store holds one online session S with one pending request P, so a row can lead to a
        // call only if it names both.
        Session s;
        s.record = {{"id", "S"}, {"active", true}, {"createdAt", 1}, {"updatedAt", 1}};
        s.agentState = {{"requests", QJsonObject{{"P", QJsonObject{{"tool", "Bash"}}}}}};
        storage.applySessions({s});
        const LiveActionPlan plan = planLiveAction(params, &storage);
        // The enum is compared as int because the data column holds it as int.
        QCOMPARE(int(plan.call), call);
        QCOMPARE(plan.target, target);
    }

    void voiceShortcutPrefersOnlineThenNewest() {
        const auto make = [](const QString& id, bool active, double updated, std::optional<double> last) {
            Session s;
            s.record = {{"id", id}, {"active", active}, {"updatedAt", updated}};
            s.lastMessageAt = last;
            return s;
        };
        QCOMPARE(voiceShortcutSession({}), QString());
        // "off" has the highest times but is offline, so it loses. Of the two online ones, "new"
        // wins by its last message, 9 against 1, although "old" was updated later.
        QCOMPARE(voiceShortcutSession(
                     {make("old", true, 5, 1), make("new", true, 1, 9), make("off", false, 99, 99)}),
                 QString("new"));
        // Without a last message the update time is used: 7 for "a" beats the last message at 6
        // for "b", whose own update time of 1 does not count.
        QCOMPARE(voiceShortcutSession({make("a", true, 7, std::nullopt), make("b", true, 1, 6)}),
                 QString("a"));
    }

    void textSelectionIsTakenOnce() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence persistence(kv);
        const QString id = persistence.storeTempText("hello");
        QCOMPARE(selectionText("", std::nullopt).value("state").toString(), QString("missing"));
        // Retrieving the text also removes it, so this call gets "hello" and the same call below
        // finds nothing. An empty id is reported as "missing", apart from "notFound".
        QCOMPARE(selectionText(id, persistence.retrieveTempText(id)).value("text").toString(),
                 QString("hello"));
        QCOMPARE(selectionText(id, persistence.retrieveTempText(id)).value("state").toString(),
                 QString("notFound"));
    }

    void windowClassAndSidebarWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("sidebar");
        // Both sides must reach 600 for a tablet: 599 in height fails here despite the width, and
        // 599 in width fails in the last row despite the height.
        QTest::newRow("900x599 phone") << 900.0 << 599.0 << false << 270;
        QTest::newRow("900x600 tablet") << 900.0 << 600.0 << true << 270;
        // The expected widths are 30 percent of the window, held between 250 and 360: 1000 gives
        // 300, 700 would give 210 and is raised to 250, 1400 would give 420 and is cut to 360.
        QTest::newRow("1000 wide") << 1000.0 << 800.0 << true << 300;
        QTest::newRow("700 wide") << 700.0 << 800.0 << true << 250;
        QTest::newRow("1400 wide") << 1400.0 << 900.0 << true << 360;
        QTest::newRow("1280 wide") << 1280.0 << 800.0 << true << 360;
        QTest::newRow("narrow tall") << 599.0 << 1200.0 << false << 250;
    }
    void windowClassAndSidebarWidth() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, tablet);
        QFETCH(int, sidebar);
        QCOMPARE(isTabletWindow(width, height), tablet);
        QCOMPARE(sidebarWidth(width), sidebar);
        // With the first flag set and the last one clear, the sidebar depends on the window class
        // alone; changing either flag hides it at every size in the table.
        QCOMPARE(showsSidebar(true, width, height, false), tablet);
        QVERIFY(!showsSidebar(true, width, height, true));
        QVERIFY(!showsSidebar(false, width, height, false));
    }

    void sidebarFollowsAVerticalDivision() {
        // A division that is taller than wide sets the sidebar's width by its position, past the
        // usual limit of 360. The fraction is cut off, not rounded: 412.7 gives 412.
        const ReservedDivision division{412.7, 20, 800};
        QCOMPARE(sidebarWidth(1400, &division), 412);
        // A division that is wider than tall runs across the window and says nothing about a
        // sidebar, so the normal width of 360 applies.
        const ReservedDivision horizontal{412, 800, 20};
        QCOMPARE(sidebarWidth(1400, &horizontal), 360);
        // A division at position 0 would leave a sidebar of no width, so it is ignored and 30
        // percent of 1000 is used.
        const ReservedDivision atEdge{0, 20, 800};
        QCOMPARE(sidebarWidth(1000, &atEdge), 300);
    }

    void countBadges() {
        QCOMPARE(countBadge(0), QString());
        QCOMPARE(countBadge(-3), QString());
        QCOMPARE(countBadge(7), QString("7"));
        // 99 is the last count written in full; above it the text stays "99+", and zero or less
        // gives no badge.
        QCOMPARE(countBadge(99), QString("99"));
        QCOMPARE(countBadge(150), QString("99+"));
    }

    // The main view's voice bar: shown only while a conversation runs, and only when the program has the bar.
    void voiceBarSlot_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("barInProgram");
        QTest::addColumn<bool>("shown");
        QTest::newRow("disconnected") << "disconnected" << true << false;
        // An empty status is treated like "disconnected".
        QTest::newRow("no status yet") << "" << true << false;
        QTest::newRow("connecting") << "connecting" << true << true;
        QTest::newRow("connected") << "connected" << true << true;
        QTest::newRow("error") << "error" << true << true;
        QTest::newRow("an unknown status still shows the bar") << "reconnecting" << true << true;
        QTest::newRow("connected, no voice in the program") << "connected" << false << false;
    }
    void voiceBarSlot() {
        QFETCH(QString, status);
        QFETCH(bool, barInProgram);
        QFETCH(bool, shown);
        QStringList asked;
        // The callback stands for the check whether the program contains a resource, which lets
        // one test binary play a program with the bar and one without it.
        const QString source = voiceBarSource(status, [&](const QString& resource) {
            asked << resource;
            return barInProgram;
        });
        QCOMPARE(source, shown ? voiceBarScreen : QString());
        // The resource is looked for under the URL's own path.
        for (const QString& resource : asked)
            QCOMPARE(resource, QString(":/qt/qml/Tandry/Voice/VoiceStatusBar.qml"));
        // This program's frame carries no voice bar of its own.
        QCOMPARE(voiceBarSource(status), QString());
    }
};

// The guiless main creates only a core application, so these tests need no display.
QTEST_GUILESS_MAIN(TestRoutes)
#include "test_routes.moc"
