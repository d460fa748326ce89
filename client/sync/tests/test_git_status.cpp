/*
 * Checks the git output parsers as plain functions from text to values, with no repository or
 * process behind them. Two helpers build porcelain v2 entry lines with fixed modes and object ids,
 * so a test spells out just the status letters, score and paths it is about. Those lines, joined
 * with header lines, go to parsePorcelainV2 alone, or together with numstat text to buildGitStatus
 * and buildGitStatusFiles. The tests share no mutable state, so they can run in any order.
 */
#include "sync/git_status.h"

#include <QTest>

using namespace tandry;

namespace {
const QString kOid = QStringLiteral("1234567890abcdef1234567890abcdef12345678");
// All three markers are filled by one arg() call, so a path that itself holds something like "%1"
// stays as written. The line has no newline at its end; callers join entries themselves.
QString ordinary(const QString& xy, const QString& path) {
    return QStringLiteral("1 %1 N... 100644 100644 100644 %2 %2 %3").arg(xy, kOid, path);
}
// Each arg() call fills the lowest-numbered markers still left, so the calls must keep this order:
// letters and id, then score, then the paths. The new path comes first and the old one follows a
// tab.
QString rename(const QString& xy, int score, const QString& path, const QString& from) {
    return QStringLiteral("2 %1 N... 100644 100644 100644 %2 %2 R%3 %4\t%5")
        .arg(xy, kOid)
        .arg(score)
        .arg(path, from);
}
} // namespace

class GitStatusTest : public QObject {
    Q_OBJECT

private slots:
    void porcelainLinesSortIntoTheirLists() {
        // The letters are the index side, then the worktree side, with a dot for no change. The
        // last two entries must be rejected: one has too few fields, the other is well formed
        // except for its four-digit score.
        const QString output =
            QStringList{
                "# branch.oid " + kOid,
                "# branch.head main",
                "# branch.upstream origin/main",
                "# branch.ab +3 -1",
                "# stash 2",
                ordinary("M.", "staged.txt"),
                ordinary(".M", "src/changed file.cpp"),
                ordinary("MM", "both.txt"),
                ordinary("A.", "new.txt"),
                ordinary(".D", "gone.txt"),
                rename("R.", 100, "src/new name.h", "src/old name.h"),
                "u UU N... 100644 100644 100644 100644 " + kOid + " " + kOid + " " + kOid + " conflict.txt",
                "? untracked/",
                "? notes.md",
                "! build/",
                "",
                "1 M. broken line",
                "2 R. N... 100644 100644 100644 " + kOid + " " + kOid + " R1000 toolong\tx",
            }
                .join('\n');
        const PorcelainStatus status = parsePorcelainV2(output);
        QCOMPARE(status.branch.head, QString("main"));
        QCOMPARE(status.branch.oid, kOid);
        QCOMPARE(status.branch.upstream, QString("origin/main"));
        QCOMPARE(status.branch.ahead, 3);
        QCOMPARE(status.branch.behind, 1);
        QCOMPARE(status.stashCount, 2);
        // Untracked and ignored paths are not counted here either; they appear in notAdded and
        // ignored alone.
        QCOMPARE(status.files.size(), 7); // the two malformed entries are skipped
        // The conflicted file counts as staged too, because its first letter is not a dot;
        // gone.txt, changed in the worktree alone, does not.
        QCOMPARE(status.staged,
                 QStringList({"staged.txt", "both.txt", "new.txt", "src/new name.h", "conflict.txt"}));
        // An M on either side is enough, so the fully staged staged.txt is listed, and both.txt,
        // with two, is listed once.
        QCOMPARE(status.modified, QStringList({"staged.txt", "src/changed file.cpp", "both.txt"}));
        QCOMPARE(status.created, QStringList({"new.txt"}));
        QCOMPARE(status.deleted, QStringList({"gone.txt"}));
        QCOMPARE(status.renamed, QStringList({"src/new name.h"}));
        QCOMPARE(status.conflicted, QStringList({"conflict.txt"}));
        QCOMPARE(status.notAdded, QStringList({"untracked/", "notes.md"}));
        QCOMPARE(status.ignored, QStringList({"build/"}));
        // Entries keep the order of the output, which makes the rename the sixth.
        const auto& renamed = status.files[5];
        QCOMPARE(renamed.path, QString("src/new name.h"));
        QCOMPARE(renamed.from, QString("src/old name.h"));
        QCOMPARE(renamed.renameScore, 100);
    }

    void numstatCountsBinaryFilesAsZero() {
        // The line without tabs is dropped, which leaves four files. Insertions are 10 + 0 + 0 + 0
        // and deletions 2 + 0 + 5 + 0, so changes() is 17.
        const Numstat numstat =
            parseNumstat("10\t2\tsrc/a.cpp\n-\t-\timage.png\n0\t5\tb.txt\ngarbage line\n3\t-\todd\n");
        QCOMPARE(numstat.changed(), 4);
        QCOMPARE(numstat.insertions, 10);
        QCOMPARE(numstat.deletions, 7);
        QCOMPARE(numstat.changes(), 17);
        QVERIFY(numstat.files[1].binary);
        QCOMPARE(numstat.files[1].insertions, 0);
        // One dash is enough to make a file binary, and the 3 beside it is then dropped from the
        // totals as well.
        QVERIFY(numstat.files[3].binary);
        QCOMPARE(numstat.files[3].insertions, 0);
    }

    void summaryFromTheThreeOutputs_data() {
        QTest::addColumn<QString>("porcelain");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("detached head, clean")
            << "# branch.oid " + kOid + "\n# branch.head (detached)\n"
            << QJsonObject{
                   {"branch", QJsonValue::Null}, {"isDirty", false}, {"upstreamBranch", QJsonValue::Null}};
        QTest::newRow("initial commit, one untracked")
            << "# branch.oid (initial)\n# branch.head (initial)\n? a.txt\n"
            << QJsonObject{{"branch", QJsonValue::Null}, {"isDirty", true}, {"untrackedCount", 1}};
        // With an upstream but no counts from git, both counts are present as 0; the next row has
        // counts but no upstream, and there they are left out.
        QTest::newRow("upstream without ab line")
            << "# branch.head dev\n# branch.upstream origin/dev\n" + ordinary(".M", "x")
            << QJsonObject{{"branch", "dev"}, {"isDirty", true},  {"modifiedCount", 1},
                           {"aheadCount", 0}, {"behindCount", 0}, {"upstreamBranch", "origin/dev"}};
        QTest::newRow("no upstream keeps ahead and stash absent")
            << "# branch.head main\n# branch.ab +1 -0\n" + ordinary("M.", "x")
            << QJsonObject{{"branch", "main"}, {"stagedCount", 1}, {"modifiedCount", 1}};
    }
    void summaryFromTheThreeOutputs() {
        QFETCH(QString, porcelain);
        QFETCH(QJsonObject, expected);
        const QJsonObject status = buildGitStatus(porcelain, "4\t1\tx\n", "2\t3\ty\n", 77).toJson();
        // A row is checked just for the keys it names. A missing key reads as undefined, which
        // differs from null, so a row expecting null also requires the key to be there.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(status.value(it.key()), it.value());
        if (!expected.contains("aheadCount"))
            QVERIFY(!status.contains("aheadCount"));
        // No row has a stash line, and the key must then be absent rather than 0.
        QVERIFY(!status.contains("stashCount"));
        QCOMPARE(status.value("unstagedLinesAdded").toInt(), 4);
        QCOMPARE(status.value("stagedLinesRemoved").toInt(), 3);
        QCOMPARE(status.value("linesAdded").toInt(), 6);
        QCOMPARE(status.value("linesChanged").toInt(), 10);
        QCOMPARE(status.value("lastUpdatedAt").toInt(), 77);
    }

    void changedFileLists() {
        const QString porcelain =
            QStringList{
                "# branch.head main",
                ordinary("MM", "src/both.cpp"),
                rename("R.", 87, "lib/new.h", "lib/old.h"),
                ordinary(".D", "gone.txt"),
                "? docs/",
                "? top.md",
            }
                .join('\n');
        // Counts before the marker are unstaged, those after it staged. src/both.cpp stands on
        // both sides with different numbers, so each of its two entries must take its own: 7 and
        // 2, or 3 and 1.
        const QString numstat =
            "7\t2\tsrc/both.cpp\n0\t4\tgone.txt\n---STAGED---\n3\t1\tsrc/both.cpp\n1\t1\tlib/new.h\n";
        const GitStatusFiles files = buildGitStatusFiles(porcelain, numstat);
        QCOMPARE(files.branch, QString("main"));
        QCOMPARE(files.totalStaged(), 2);
        QCOMPARE(files.stagedFiles[0],
                 (GitFileEntry{"both.cpp", "src", "src/both.cpp", "modified", true, 3, 1, std::nullopt}));
        QCOMPARE(files.stagedFiles[1],
                 (GitFileEntry{"new.h", "lib", "lib/new.h", "renamed", true, 1, 1, QString("lib/old.h")}));
        QCOMPARE(files.totalUnstaged(), 3); // the untracked folder is skipped
        QCOMPARE(files.unstagedFiles[0],
                 (GitFileEntry{"both.cpp", "src", "src/both.cpp", "modified", false, 7, 2, std::nullopt}));
        QCOMPARE(files.unstagedFiles[1],
                 (GitFileEntry{"gone.txt", "", "gone.txt", "deleted", false, 0, 4, {}}));
        // Untracked files have no numstat line, so their counts stay 0.
        QCOMPARE(files.unstagedFiles[2],
                 (GitFileEntry{"top.md", "", "top.md", "untracked", false, 0, 0, {}}));
    }

    // git quotes names with quotes, backslashes, control or non-ASCII characters (octal UTF-8 bytes); the
    // lists hold the names themselves, so that they can be opened and diffed.
    void quotedPathsAreUnquoted_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain, with blanks and shell characters") << "a $b `c` d.txt"
                                                                 << "a $b `c` d.txt";
        QTest::newRow("quotes") << "\"say \\\"hi\\\".txt\""
                                << "say \"hi\".txt";
        QTest::newRow("backslash and tab") << "\"a\\\\b\\tc\""
                                           << "a\\b\tc";
        // Each letter is two escaped bytes: \321\204 is D1 84, the UTF-8 form of the first one.
        // The bytes have to be gathered before decoding, since one alone is half a letter.
        QTest::newRow("non-Latin letters")
            << "\"\\321\\204\\320\\260\\320\\271\\320\\273.txt\"" << QString::fromUtf8("файл.txt");
        QTest::newRow("raw UTF-8 beside an escape")
            << QString::fromUtf8("\"\\\"😀\\\".txt\"") << QString::fromUtf8("\"😀\".txt");
        // Quoting is recognised by a quote at the start; any other name is taken literally.
        QTest::newRow("a quote inside is not quoting") << "x\"y"
                                                       << "x\"y";
    }
    void quotedPathsAreUnquoted() {
        QFETCH(QString, written);
        QFETCH(QString, path);
        // The same written name goes through every place a path can stand: an ordinary entry, both
        // sides of a rename, an untracked entry and, below, a numstat line.
        const QString porcelain =
            QStringList{ordinary(".M", written), rename("R.", 100, written, written), "? " + written}.join(
                '\n');
        const GitStatusFiles files = buildGitStatusFiles(porcelain, "3\t1\t" + written + "\n---STAGED---\n");
        QCOMPARE(files.unstagedFiles.size(), 2);
        QCOMPARE(files.unstagedFiles[0].fullPath, path);
        // The count is found by path, so names from the status and from numstat must end up in the
        // same form.
        QCOMPARE(files.unstagedFiles[0].linesAdded, 3);
        QCOMPARE(files.stagedFiles[0].fullPath, path);
        QCOMPARE(files.stagedFiles[0].oldPath, path);
        QCOMPARE(files.unstagedFiles[1].fullPath, path);
    }

    void aRepositoryWithoutCommitsCountsNoLines() {
        // With no commit there is no branch name and the numstat is empty, yet the added file must
        // still be listed, with zero counts.
        const GitStatusFiles files =
            buildGitStatusFiles("# branch.head (initial)\n" + ordinary("A.", "a.txt"), "");
        QCOMPARE(files.branch, std::nullopt);
        QCOMPARE(files.stagedFiles.size(), 1);
        QCOMPARE(files.stagedFiles[0].status, QString("added"));
        QCOMPARE(files.stagedFiles[0].linesAdded, 0);
    }
};

QTEST_GUILESS_MAIN(GitStatusTest)
#include "test_git_status.moc"
