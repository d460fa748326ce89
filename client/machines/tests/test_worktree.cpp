/*
 * Checks createWorktree against a scripted machine, which hands out prepared results in order and
 * records the commands and folders it is given. A data row holds the typed name, the answers, the
 * commands expected after the repository check and the final result. The test function feeds the
 * row through run() and compares all of them, so a row's answers alone decide which path the code
 * takes.
 */
#include "machines/worktree.h"

#include <QCoroTask>
#include <QTest>

using namespace tandry;

namespace {

ShellResult ok() {
    return ShellResult{true, {}, {}, 0, std::nullopt};
}
// createWorktree decides by the success flag and the error text, so these two steer a row and the
// exit code does not.
ShellResult failed(const QString& stderrText) {
    return ShellResult{false, {}, stderrText, 128, std::nullopt};
}

// A machine that answers the commands from a script and records what it was asked, in which folder.
struct ScriptedMachine {
    QList<ShellResult> answers;
    QStringList commands;
    QStringList folders;

    // The returned function keeps a pointer to this machine, so the machine must outlive the task;
    // run() waits for the task to end before it returns.
    MachineShell shell() {
        return [this](QString command, QString cwd) -> QCoro::Task<ShellResult> {
            commands << command;
            folders << cwd;
            // A call beyond the script fails with a text that lacks "already exists", so an
            // unexpected attempt ends the retries and shows up in the recorded commands.
            co_return answers.isEmpty() ? failed("no answer") : answers.takeFirst();
        };
    }
};

// The fixed draw of 3 picks the fourth word of both lists, which makes a generated name
// "bright-star" each time.
WorktreeResult run(ScriptedMachine& machine, std::optional<QString> name) {
    return QCoro::waitFor(
        createWorktree(machine.shell(), QStringLiteral("/srv/repo"), std::move(name), [](int) { return 3; }));
}

// Must contain "already exists", the words createWorktree looks for before it tries the next
// suffix.
const QString exists = QStringLiteral("fatal: a branch named 'x' already exists");

} // namespace

class TestWorktree : public QObject {
    Q_OBJECT

private slots:
    void attempts_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QList<ShellResult>>("answers");
        QTest::addColumn<QStringList>("commands"); // after the repository check
        QTest::addColumn<WorktreeResult>("result");

        const QString add = QStringLiteral("git worktree add -b %1 .dev/worktree/%1");
        // The blank and the two marks become "-", the marks as one, and the "-" at the end is cut
        // off. The first ok() answers the repository check.
        QTest::newRow("first try") << std::optional<QString>("My Feature!!") << QList<ShellResult>{ok(), ok()}
                                   << QStringList{add.arg("my-feature")}
                                   << WorktreeResult{
                                          true, "/srv/repo/.dev/worktree/my-feature", "my-feature", {}};
        QTest::newRow("taken twice ends as -3")
            << std::optional<QString>("fix") << QList<ShellResult>{ok(), failed(exists), failed(exists), ok()}
            << QStringList{add.arg("fix"), add.arg("fix-2"), add.arg("fix-3")}
            << WorktreeResult{true, "/srv/repo/.dev/worktree/fix-3", "fix-3", {}};
        // Only the last answer carries " (4)", so the row tells the last attempt's output from the
        // earlier ones.
        QTest::newRow("all four taken: the fourth's output")
            << std::optional<QString>("fix")
            << QList<ShellResult>{ok(), failed(exists), failed(exists), failed(exists),
                                  failed(exists + " (4)")}
            << QStringList{add.arg("fix"), add.arg("fix-2"), add.arg("fix-3"), add.arg("fix-4")}
            << WorktreeResult{false, {}, {}, exists + " (4)"};
        QTest::newRow("another failure is not retried")
            << std::optional<QString>("fix") << QList<ShellResult>{ok(), failed("fatal: not a valid ref")}
            << QStringList{add.arg("fix")}
            << WorktreeResult{false, {}, {}, QString("fatal: not a valid ref")};
        QTest::newRow("silent failure")
            << std::optional<QString>("fix") << QList<ShellResult>{ok(), failed("")}
            << QStringList{add.arg("fix")}
            << WorktreeResult{false, {}, {}, QString("Failed to create worktree")};
        QTest::newRow("no name: generated")
            << std::optional<QString>() << QList<ShellResult>{ok(), ok()}
            << QStringList{add.arg("bright-star")}
            << WorktreeResult{true, "/srv/repo/.dev/worktree/bright-star", "bright-star", {}};
        // "!!!" shrinks to a single "-", which is then removed; the empty rest counts as no name.
        QTest::newRow("a name of only marks: generated")
            << std::optional<QString>("!!!") << QList<ShellResult>{ok(), ok()}
            << QStringList{add.arg("bright-star")}
            << WorktreeResult{true, "/srv/repo/.dev/worktree/bright-star", "bright-star", {}};
        // The failed check must be the only command, so no worktree command is expected.
        QTest::newRow("not a repository")
            << std::optional<QString>("fix") << QList<ShellResult>{failed("fatal: not a git repository")}
            << QStringList{} << WorktreeResult{false, {}, {}, QString("Not a Git repository")};
    }
    void attempts() {
        QFETCH(std::optional<QString>, name);
        QFETCH(QList<ShellResult>, answers);
        QFETCH(QStringList, commands);
        QFETCH(WorktreeResult, result);

        ScriptedMachine machine{answers, {}, {}};
        QCOMPARE(run(machine, name), result);
        QCOMPARE(machine.commands, QStringList{"git rev-parse --git-dir"} + commands);
        // Every command runs in the base folder; the folder never enters the command text.
        QCOMPARE(machine.folders, QStringList(machine.commands.size(), "/srv/repo"));
    }
};

QTEST_GUILESS_MAIN(TestWorktree)
#include "test_worktree.moc"
