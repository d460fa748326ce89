/*
 * Checks the choices offered when a session is started: branch and worktree names, remembered
 * folders, the default path, and the agent with its permission, model and effort. Most cases are
 * tables whose rows pair an input with the expected result. The path cases build their sessions
 * and machines locally, and the random name generator can be given a chooser function, which makes
 * its ends predictable. The agent cases cover both restoring stored modes and carrying modes over
 * from one agent to the next.
 */
#include "machines/agent_modes.h"
#include "machines/machine_folders.h"
#include "machines/worktree_name.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tandry;

namespace {

// Leaving createdAt at 1 keeps it out of the way in rows that are ordered by updatedAt; the rows
// that need it pass their own value.
Session sessionOn(const QString& id, const QString& machineId, const QString& path, double updatedAt,
                  double createdAt = 1) {
    Session session;
    session.record = QJsonObject{{"id", id}, {"updatedAt", updatedAt}, {"createdAt", createdAt}};
    session.metadata = QJsonObject{{"machineId", machineId}, {"path", path}};
    return session;
}

using Recent = QList<RecentMachinePath>;
using OptText = std::optional<QString>;

} // namespace

class TestNewSessionChoices : public QObject {
    Q_OBJECT

private slots:
    void branchNameCleaning_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("words and marks") << "My Feature!!"
                                         << "my-feature";
        QTest::newRow("kept characters") << "fix_bug-42"
                                         << "fix_bug-42";
        // A run of unusable characters becomes a single hyphen whatever its mix: the spaces and
        // slashes between a and b give "a-b", and the hyphens at both ends go.
        QTest::newRow("runs collapse, ends trimmed") << "--a  //  b--"
                                                     << "a-b";
        // Letters outside ASCII are replaced, not transliterated. The leading Ü turns into a
        // hyphen that is then trimmed, ï and the space become hyphens, and ß splits "stra" from
        // "e".
        QTest::newRow("non-ASCII letters") << "Ünïcode Straße"
                                           << "n-code-stra-e";
        // Nothing is made up when no character survives; the caller gets an empty string.
        QTest::newRow("nothing usable") << "!!!"
                                        << "";
        QTest::newRow("cut to 50") << QString(60, 'x') << QString(50, 'x');
    }
    void branchNameCleaning() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(cleanBranchName(typed), expected);
    }

    void generatedNamesAreAdjectiveNoun() {
        // The chooser receives an exclusive bound and returns an index below it. Returning 0 takes
        // the first word of both lists, and bound - 1 takes the last, so these two lines pin the
        // ends of the lists: reordering or extending them can change the expected names.
        QCOMPARE(generateWorktreeName([](int) { return 0; }), QStringLiteral("clever-ocean"));
        QCOMPARE(generateWorktreeName([](int bound) { return bound - 1; }), QStringLiteral("fresh-desert"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString name = generateWorktreeName();
            QVERIFY2(QRegularExpression("^[a-z]+-[a-z]+$").match(name).hasMatch(), qPrintable(name));
            // A generated name must pass through the cleaning unchanged, so any word added to the
            // lists has to be plain lower-case ASCII and short enough for the 50-character cut.
            QCOMPARE(cleanBranchName(name), name);
            seen.insert(name);
        }
        QVERIFY(seen.size() > 50); // drawn, not fixed
        QCOMPARE(worktreeFolder("calm-river"), QStringLiteral(".dev/worktree/calm-river"));
    }

    void recentPaths_data() {
        QTest::addColumn<Recent>("before");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Recent>("after");
        const Recent abc{{"A", "/a"}, {"B", "/b"}, {"C", "/c"}};
        // Starting on a machine that is already listed replaces its entry: B's old "/b" is gone,
        // "/b2" leads, and A and C keep their order.
        QTest::newRow("a start on B moves it first, once")
            << abc << "B"
            << "/b2" << Recent{{"B", "/b2"}, {"A", "/a"}, {"C", "/c"}};
        QTest::newRow("a new machine goes first")
            << abc << "D"
            << "/d" << Recent{{"D", "/d"}, {"A", "/a"}, {"B", "/b"}, {"C", "/c"}};
        QTest::newRow("empty") << Recent{} << "A"
                               << "/x" << Recent{{"A", "/x"}};
        Recent ten;
        for (int i = 0; i < 10; ++i)
            ten.append({QString::number(i), "/p"});
        Recent cut{{"new", "/n"}};
        // The ten entries are numbered 0 to 9. Adding "new" in front would make eleven, so the
        // last one, "9", falls off and 0 to 8 stay.
        cut.append(ten.first(9));
        QTest::newRow("at most ten") << ten << "new"
                                     << "/n" << cut;
    }
    void recentPaths() {
        QFETCH(Recent, before);
        QFETCH(QString, machine);
        QFETCH(QString, path);
        QFETCH(Recent, after);
        QCOMPARE(rememberMachinePath(before, machine, path), after);
        // What the setting holds reads back the same.
        QCOMPARE(parseRecentMachinePaths(recentMachinePathsJson(after)), after);
    }

    void unusableSettingEntriesAreSkipped() {
        // The second entry has a numeric machineId and no path, and the third is not an object.
        // Both are skipped without losing the valid entry after them.
        const QJsonArray setting{QJsonObject{{"machineId", "A"}, {"path", "/a"}},
                                 QJsonObject{{"machineId", 3}}, QString("junk"),
                                 QJsonObject{{"machineId", "B"}, {"path", "/b"}}};
        QCOMPARE(parseRecentMachinePaths(setting), (Recent{{"A", "/a"}, {"B", "/b"}}));
        // A null setting reads as an empty list, not as an error.
        QCOMPARE(parseRecentMachinePaths(QJsonValue()), Recent{});
    }

    void defaultPathTable_data() {
        QTest::addColumn<OptText>("machine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no machine") << OptText{} << "/home/";
        // m1 also has a session in "/srv/old", but the remembered path is looked at first.
        QTest::newRow("recent entry wins") << OptText{"m1"} << "/recent/one";
        QTest::newRow("newest session folder") << OptText{"m2"} << "/srv/new";
        // Both m3 sessions have updatedAt 0, so their creation times decide: 7 beats 5 and
        // "/created/late" is chosen.
        QTest::newRow("creation time when never updated") << OptText{"m3"} << "/created/late";
        // The one session on m4 has an empty path, which does not count as a folder, so the choice
        // falls through to homeDir in the metadata.
        QTest::newRow("home folder") << OptText{"m4"} << "/Users/ada";
        // m5 has null metadata and so no homeDir, which leaves the fixed "/home/".
        QTest::newRow("nothing known") << OptText{"m5"} << "/home/";
        QTest::newRow("unknown machine") << OptText{"ghost"} << "/home/";
    }
    void defaultPathTable() {
        QFETCH(OptText, machine);
        QFETCH(QString, expected);
        const Recent recent{{"m1", "/recent/one"}, {"other", "/x"}};
        QHash<QString, Session> sessions;
        for (const Session& s : {sessionOn("a", "m1", "/srv/old", 50), sessionOn("b", "m2", "/srv/old", 10),
                                 sessionOn("c", "m2", "/srv/new", 30), sessionOn("d", "m2", "/srv/old", 99),
                                 sessionOn("e", "m3", "/created/early", 0, 5),
                                 sessionOn("f", "m3", "/created/late", 0, 7), sessionOn("g", "m4", "", 5)})
            sessions.insert(s.id(), s);
        const QHash<QString, QJsonObject> machines{
            {"m4", QJsonObject{{"id", "m4"}, {"metadata", QJsonObject{{"homeDir", "/Users/ada"}}}}},
            {"m5", QJsonObject{{"id", "m5"}, {"metadata", QJsonValue()}}}};
        QCOMPARE(defaultPath(machine, recent, sessions, machines), expected);
        // "/srv/old" takes the time of the first session seen with it ("b", 10), not the newest.
        QCOMPARE(sessionFoldersOnMachine("m2", sessions), (QStringList{"/srv/new", "/srv/old"}));
    }

    void modeRestore_data() {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QStringList>("lastUsed"); // permission, model, effort
        QTest::addColumn<AgentModes>("restored");
        const QStringList claudeSet{"plan", "opus", "high"};
        QTest::newRow("claude keeps its own") << "claude" << claudeSet << AgentModes{"plan", "opus", "high"};
        // Values are checked per agent. Codex knows neither "plan" nor "opus", so both fall back
        // to its own defaults, while the effort "high" is kept.
        QTest::newRow("codex rejects claude's")
            << "codex" << claudeSet << AgentModes{"default", "gpt-5-codex-high", "high"};
        QTest::newRow("codex keeps its own") << "codex" << QStringList{"yolo", "gpt-5-low", "xhigh"}
                                             << AgentModes{"yolo", "gpt-5-low", "xhigh"};
        // A stored "default" is a valid codex model in its own right and is not swapped for
        // gpt-5-codex-high, the fallback for unknown models.
        QTest::newRow("codex accepts model default") << "codex" << QStringList{"read-only", "default", "max"}
                                                     << AgentModes{"read-only", "default", "max"};
        QTest::newRow("ccr restores no permission") << "ccr" << QStringList{"default", "glm-4.5-air", "low"}
                                                    << AgentModes{"default", "glm-4.5-air", "low"};
        QTest::newRow("ccr default model") << "ccr" << claudeSet << AgentModes{"default", "glm-4.6", "high"};
        QTest::newRow("pi restores only effort")
            << "pi" << QStringList{"plan", "default", "medium"} << AgentModes{"default", "default", "medium"};
        // Each value stands alone: the unknown effort becomes "default" without disturbing the
        // permission and model beside it.
        QTest::newRow("unknown effort") << "claude" << QStringList{"bypassPermissions", "fable", "turbo"}
                                        << AgentModes{"bypassPermissions", "fable", "default"};
        QTest::newRow("nothing stored") << "claude" << QStringList{} << AgentModes{};
    }
    void modeRestore() {
        QFETCH(QString, agent);
        QFETCH(QStringList, lastUsed);
        QFETCH(AgentModes, restored);
        // Turns a position beyond the end of the list into an absent value, so an empty list
        // stands for nothing stored and no index runs out of range.
        const auto at = [&lastUsed](int i) {
            return i < lastUsed.size() ? OptText(lastUsed[i]) : OptText();
        };
        QCOMPARE(restoreModes(agent, at(0), at(1), at(2)), restored);
    }

    void initialAgentTable() {
        QCOMPARE(initialAgent(OptText("codex"), OptText("ccr")), QStringLiteral("codex"));
        QCOMPARE(initialAgent(std::nullopt, OptText("ccr")), QStringLiteral("ccr"));
        // "pi" is a known agent but is not taken up from the second argument; the result is
        // "claude", as with nothing given.
        QCOMPARE(initialAgent(std::nullopt, OptText("pi")), QStringLiteral("claude"));
        QCOMPARE(initialAgent(std::nullopt, std::nullopt), QStringLiteral("claude"));
    }

    // The chip goes round all four; every switch starts permission and model over and keeps the effort.
    void agentChipCycle() {
        QString agent = "claude";
        AgentModes modes{"plan", "opus", "high"};
        QStringList visited;
        QList<AgentModes> after;
        for (int i = 0; i < 4; ++i) {
            agent = nextAgent(agent);
            // The result is fed into the next switch, so "high" has to survive four in a row. Back
            // on claude, "plan" and "opus" do not return.
            modes = modesForNewAgent(agent, modes);
            visited << agent;
            after << modes;
        }
        QCOMPARE(visited, (QStringList{"codex", "ccr", "pi", "claude"}));
        QCOMPARE(after, (QList<AgentModes>{{"default", "gpt-5-codex-high", "high"},
                                           {"default", "glm-4.6", "high"},
                                           {"default", "default", "high"},
                                           {"default", "default", "high"}}));
        // An agent outside the cycle leads to claude, so the chip cannot get stuck on an unknown
        // name.
        QCOMPARE(nextAgent("gemini"), QStringLiteral("claude"));
    }
};

QTEST_GUILESS_MAIN(TestNewSessionChoices)
#include "test_new_session_choices.moc"
