/*
 * Checks the command palette at three levels: the full command list built from sessions, the
 * filter that groups matching commands under titles, and the list model that the view uses. Free
 * functions are tested with hand-made sessions, while the model tests run on a real Storage in a
 * temporary directory. The model shows titles and commands as rows, but its selection counts
 * commands only, so row numbers and selected indexes differ.
 */
#include "frame/command_palette.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QAbstractItemModelTester>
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

Session session(const QString& id, double updatedAt, const QString& name = {}, const QString& path = {}) {
    Session s;
    // Creation and update times are the same, so a test controls the order of sessions with one
    // number.
    s.record = {{"id", id}, {"updatedAt", updatedAt}, {"createdAt", updatedAt}};
    // Metadata is set only when there is a name or a path; otherwise the session has none at all,
    // which is the case the fallback titles need.
    if (!name.isEmpty() || !path.isEmpty()) {
        QJsonObject metadata;
        if (!name.isEmpty())
            metadata.insert("name", name);
        if (!path.isEmpty())
            metadata.insert("path", path);
        s.metadata = metadata;
    }
    return s;
}

// A ready store holding one session, "Alpha".
struct StoreWithAlpha {
    // The declaration order matters: each member is built from the one before it, and destruction
    // runs backwards, so the directory outlives the store that uses it.
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    Storage storage{persistence, standalone()};
    StoreWithAlpha() {
        storage.applySessions({session("a", 1, "Alpha")});
        storage.applyReady();
    }
};

// Flattens the groups into one list with each group id in brackets, so a single comparison checks
// the grouping, the order and the commands.
QStringList ids(const std::vector<PaletteCategory>& groups) {
    QStringList out;
    for (const PaletteCategory& group : groups) {
        out << "[" + group.id + "]";
        for (const PaletteCommand& command : group.commands)
            out << command.id;
    }
    return out;
}

} // namespace

class TestCommandPalette : public QObject {
    Q_OBJECT
private slots:
    // The five newest sessions by update sit between "connect" and "sign-out"; names fall back to the id.
    void commandsWithRecentSessions() {
        std::vector<Session> sessions;
        // The sessions are added oldest first, with update times 0 to 6. The list must therefore
        // be sorted to give 6, 5, 4, 3, 2, and sessions 0 and 1 fall outside the five.
        for (int i = 0; i < 7; ++i)
            sessions.push_back(session(QString("session%1abcdef").arg(i), i, i == 6 ? "Newest" : QString(),
                                       i == 5 ? "/home/me/web" : QString()));
        const auto commands = paletteCommands(sessions);
        QStringList order;
        for (const auto& command : commands)
            order << command.id;
        QCOMPARE(order,
                 (QStringList{"new-session", "sessions", "settings", "account", "connect", "agents",
                              "artifacts", "tasks", "friends", "session-session6abcdef",
                              "session-session5abcdef", "session-session4abcdef", "session-session3abcdef",
                              "session-session2abcdef", "link-device", "sign-out"}));
        QCOMPARE(commands[5].path, QString("/agents"));
        QCOMPARE(commands[6].path, QString("/artifacts"));
        // The id and the path differ here: "tasks" opens /tand.
        QCOMPARE(commands[7].path, QString("/tand"));
        QCOMPARE(commands[8].path, QString("/friends"));
        QCOMPARE(commands[9].title, QString("Newest"));
        // Without a name, the title uses the first six characters of the id: "session5abcdef"
        // gives "sessio".
        QCOMPARE(commands[10].title, QString("Session sessio"));
        QCOMPARE(commands[10].subtitle, QString("/home/me/web"));
        QCOMPARE(commands[11].subtitle, QString("Switch to session"));
        QCOMPARE(commands[9].path, QString("/session/session6abcdef"));
        // The labels name the keys the window binds, as this platform writes them.
#ifdef Q_OS_MACOS
        QCOMPARE(commands[0].shortcut, QString("⌘N"));
        QCOMPARE(commands[2].shortcut, QString("⌘,"));
#else
        QCOMPARE(commands[0].shortcut, QString("Ctrl+N"));
        QCOMPARE(commands[2].shortcut, QString("Ctrl+,"));
#endif
    }

    void filtering_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // A query of spaces counts as no query, so every command is shown under its group.
        QTest::newRow("blank") << "   "
                               << QStringList{"[sessions]", "new-session", "sessions", "[navigation]",
                                              "settings",   "account",     "connect",  "agents",
                                              "artifacts",  "tasks",       "friends",  "[recent-sessions]",
                                              "session-a",  "session-b",   "[system]", "link-device",
                                              "sign-out"};
        QTest::newRow("sett") << "sett" << QStringList{"[navigation]", "settings"};
        QTest::newRow("task") << "task" << QStringList{"[navigation]", "tasks"};
        QTest::newRow("friend") << "friend" << QStringList{"[navigation]", "friends"};
        // "session-a" is absent although its id contains the word, so ids take no part in the
        // match.
        QTest::newRow("session") << "session"
                                 << QStringList{"[sessions]", "new-session", "sessions", "[recent-sessions]",
                                                "session-b"};
        // The upper-case query finds commands whose ids lack the word, so another of their texts
        // matches regardless of case.
        QTest::newRow("case and subtitle") << "CHAT" << QStringList{"[sessions]", "new-session", "sessions"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void filtering() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // "a" has a path and a name without "session"; "b" has neither, so its subtitle is "Switch to
        // session".
        const auto commands = paletteCommands({session("a", 2, "Deploy", "/srv/app"), session("b", 1)});
        QCOMPARE(ids(filterPalette(commands, query)), shown);
    }

    // The developer screens have no other way in on the desktop once developer mode is on.
    void developerToolsOnlyInDeveloperMode() {
        const auto idsOf = [](bool developerMode) {
            QStringList order;
            for (const auto& command : paletteCommands({}, developerMode))
                order << command.id;
            return order;
        };
        QVERIFY(!idsOf(false).contains("developer-tools"));
        const QStringList on = idsOf(true);
        QCOMPARE(on.mid(on.size() - 3), (QStringList{"link-device", "developer-tools", "sign-out"}));
        // The position in the id list is also the position in the command list, since both come
        // from the same call with the same arguments.
        QCOMPARE(paletteCommands({}, true)[on.indexOf("developer-tools")].path, QString("/dev"));

        StoreWithAlpha world;
        CommandPaletteModel model;
        model.setStorageObject(&world.storage);
        const int without = model.commandCount();
        world.storage.setLocalSetting("devModeEnabled", true);
        CommandPaletteModel opened; // the palette is built anew each time it opens
        opened.setStorageObject(&world.storage);
        QCOMPARE(opened.commandCount(), without + 1);
    }

    // The selection moves within the shown commands and returns to 0 on every new query.
    void selectionIsClamped() {
        StoreWithAlpha world;
        Storage& storage = world.storage;
        CommandPaletteModel model;
        // The tester watches the model's signals and row counts through the changes below and
        // fails the test when they contradict each other.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStorageObject(&storage);
        // Nine fixed commands before the sessions, one session, then "link-device" and "sign-out"
        // make 12.
        QCOMPARE(model.commandCount(), 12);
        model.moveUp();
        QCOMPARE(model.selectedIndex(), 0);
        // Twenty steps are more than the list holds, which shows that the selection stops at index
        // 11 and does not wrap.
        for (int i = 0; i < 20; ++i)
            model.moveDown();
        QCOMPARE(model.selectedIndex(), 11);
        QCOMPARE(model.selectedCommand().value("id").toString(), QString("sign-out"));
        model.setQuery("sett");
        QCOMPARE(model.selectedIndex(), 0);
        QCOMPARE(model.selectedCommand().value("path").toString(), QString("/settings"));
        // Row 0 is the group title, while selected index 0 is the command below it.
        QCOMPARE(model.data(model.index(0), CommandPaletteModel::TitleRole).toString(),
                 QString("NAVIGATION"));
        model.setQuery("zzz");
        QCOMPARE(model.commandCount(), 0);
        model.moveDown();
        model.moveUp();
        QCOMPARE(model.selectedIndex(), 0);
        QVERIFY(model.selectedCommand().isEmpty()); // Enter with no result does nothing
        // The selection recovers after an empty result: the next query with a match selects its
        // first command again.
        model.setQuery("alpha");
        QCOMPARE(model.selectedCommand().value("sessionId").toString(), QString("a"));
    }

    // The list's height ends on a whole row; a group title is never left at the bottom without its first
    // command.
    void wholeRowsHeight_data() {
        QTest::addColumn<QString>("rows"); // H: group title (32), c: command (56)
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<int>("height");
        // One title and two commands take 32 + 56 + 56 = 144.
        QTest::newRow("all fit") << "Hcc" << 500 << 144;
        QTest::newRow("exactly") << "Hcc" << 144 << 144;
        QTest::newRow("the third row cut") << "Hccc" << 190 << 144;
        // The second title would still fit, at 144 + 32 = 176, but its command would end at 232,
        // so the height goes back to 144.
        QTest::newRow("a title would be last") << "HccHcc" << 190 << 144;
        QTest::newRow("a title and half its command") << "HccHcc" << 200 << 144;
        QTest::newRow("a title and its command") << "HccHcc" << 232 << 232;
        // The title and its command need 88; as 80 is too little and a lone title is not allowed,
        // the result is 0.
        QTest::newRow("not even one command") << "Hc" << 80 << 0;
        QTest::newRow("nothing shown") << "" << 300 << 0;
    }
    void wholeRowsHeight() {
        QFETCH(QString, rows);
        QFETCH(int, maxHeight);
        QFETCH(int, height);
        std::vector<bool> headers;
        for (const QChar c : rows)
            headers.push_back(c == u'H');
        // The namespace is needed because this test method has the same name and would hide the
        // free function.
        QCOMPARE(frame::wholeRowsHeight(headers, 32, 56, maxHeight), height);
    }

    // The model measures the rows it shows, as they are grouped for the query.
    void modelMeasuresItsShownRows() {
        StoreWithAlpha world;
        Storage& storage = world.storage;
        CommandPaletteModel model;
        model.setStorageObject(&storage);
        model.setQuery("alpha"); // one title, one session
        QCOMPARE(model.wholeRowsHeight(32, 56, 5000), 88);
        model.setQuery("account"); // NAVIGATION: Account; SYSTEM: Sign Out ("of your account")
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.wholeRowsHeight(32, 56, 5000), 176);
        // The first group takes 88 and the second title would end at 120, within 150, but its
        // command would end at 176, so only the first group counts.
        QCOMPARE(model.wholeRowsHeight(32, 56, 150), 88);
        model.setQuery("zzz");
        QCOMPARE(model.wholeRowsHeight(32, 56, 5000), 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandPalette)
#include "test_command_palette.moc"
