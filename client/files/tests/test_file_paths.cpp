/*
 * Checks the file and git helpers by their results: splitting text, decoding path parameters,
 * telling binary from text, quoting for the shell, choosing icons and colours, and building list
 * rows. Most tests are plain input and output pairs, some of them held in data tables. Two go
 * further and start real processes: one passes awkward names through bash, the other builds a
 * temporary git repository whose own settings would run scripts, then shows that the program's
 * commands do not run them. The tests share no state, so they can run in any order.
 */
#include "files/file_icons.h"
#include "files/file_paths.h"
#include "files/file_viewer_model.h"
#include "files/files_model.h"
#include "sync/git_status.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

// Qt Test runs the private slots as tests. A slot ending in `_data` is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class FilePathsTest : public QObject {
    Q_OBJECT

private slots:
    // A long file is laid out piece by piece; the pieces joined by line breaks give the text back.
    void textPieces_data() {
        // Column names and types must match the QFETCH calls in textPieces(), since they are
        // looked up by name at run time.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("fewer lines than a piece") << "a\nb" << QStringList{"a\nb"};
        QTest::newRow("a final line break is no extra line") << "a\nb\n" << QStringList{"a\nb"};
        QTest::newRow("exactly one piece") << "a\nb\nc\n" << QStringList{"a\nb\nc"};
        QTest::newRow("one line over") << "a\nb\nc\nd" << QStringList{"a\nb\nc", "d"};
        // With three lines to a piece, the five lines are "a", three blanks and "b". The first
        // piece takes "a" and two blanks, the second the last blank and "b", so a piece may begin
        // or end with a line break.
        QTest::newRow("blank lines kept") << "a\n\n\n\nb\n" << QStringList{"a\n\n", "\nb"};
    }
    void textPieces() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        // The qualified name is needed: inside this class, plain `textPieces` would mean the test
        // slot itself.
        QCOMPARE(tandry::textPieces(text, 3), pieces);
    }

    void pathParameters_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("path");
        // A round trip: the encoder makes the parameter, so this row holds whatever variant of
        // base64 it writes.
        QTest::newRow("base64 of UTF-8")
            << encodePathParameter(QString::fromUtf8("src/файл ü.ts")) << QString::fromUtf8("src/файл ü.ts");
        // The parameter contains "/", which the URL-safe alphabet replaces with "_", so the
        // decoder has to take the standard alphabet as well.
        QTest::newRow("standard alphabet") << "c3JjL2E/Yi50eHQ="
                                           << "src/a?b.txt";
        // The dot is in no base64 alphabet, so decoding fails and the parameter is returned as it
        // came.
        QTest::newRow("not base64: taken as the path") << "src/main.cpp"
                                                       << "src/main.cpp";
        // Five characters cannot be padded base64, whose length is a multiple of four. A lenient
        // decoder would accept this and return a different path.
        QTest::newRow("bad padding") << "YWJj="
                                     << "YWJj=";
        // This one is well-formed base64, but its bytes are not valid UTF-8, so the decoder has to
        // check the result too before giving up the original text.
        QTest::newRow("not UTF-8 once decoded") << "/w=="
                                                << "/w==";
    }
    void pathParameters() {
        QFETCH(QString, parameter);
        QFETCH(QString, path);
        QCOMPARE(decodePathParameter(parameter), path);
    }

    void namesExtensionsAndLanguages() {
        QCOMPARE(fileNameOf("a/b/c.txt"), QString("c.txt"));
        QCOMPARE(fileNameOf("top.md"), QString("top.md"));
        // Case is ignored, and only the last extension counts: "notes.png.txt" is text. A bare
        // "png" has no dot and so no extension.
        QVERIFY(hasBinaryExtension("img/Logo.PNG"));
        QVERIFY(hasBinaryExtension("data.sqlite3"));
        QVERIFY(!hasBinaryExtension("png"));
        QVERIFY(!hasBinaryExtension("notes.png.txt"));
        QCOMPARE(highlightLanguageFor("App.TSX"), QString("typescript"));
        QCOMPARE(highlightLanguageFor("lib.rs"), QString("rust"));
        // A name with no known language gives an empty string, not a guess.
        QCOMPARE(highlightLanguageFor("Makefile"), QString());
    }

    void contentIsBinaryOrText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file is text") << QByteArray() << false << QString();
        // Carriage returns, line feeds and tabs must not count as control bytes: they are 4 of
        // these 15 bytes, well over the 10 % limit, yet the content is text.
        QTest::newRow("accented UTF-8") << QByteArray("caf\xc3\xa9\r\n\tna\xc3\xafve\n") << false
                                        << QString::fromUtf8("café\r\n\tnaïve\n");
        // The explicit length is needed because the array would otherwise end at the NUL. One NUL
        // is enough to make content binary, whatever its share, and binary content comes with
        // empty text.
        QTest::newRow("one NUL") << QByteArray("text\0more", 9) << true << QString();
        // 1 control byte in 10 is not more than 10 %; 2 in 10 is.
        QTest::newRow("10 % control") << QByteArray("\x01"
                                                    "abcdefghi")
                                      << false
                                      << QString("\x01"
                                                 "abcdefghi");
        QTest::newRow("20 % control") << QByteArray("\x01\x02"
                                                    "abcdefgh")
                                      << true << QString();
    }
    void contentIsBinaryOrText() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        QFETCH(QString, text);
        const FileContent content = classifyFileContent(bytes);
        QCOMPARE(content.isBinary, binary);
        QCOMPARE(content.text, text);
    }

    // The shell hands every quoted name back unchanged and runs nothing in it.
    void quotedNamesReachTheShellLiterally() {
        // The names cover what a shell would expand, split or run, both kinds of quote, a leading
        // dash, a line break and a wildcard.
        const QStringList names{"plain.txt",      "with space.txt", "it's.txt",  "say \"hi\".txt",
                                "$(touch x).txt", "`touch y`.txt",  "$HOME; ls", "-n",
                                "new\nline",      "back\\slash",    "файл.txt",  "*.txt"};
        for (const QString& name : names) {
            QProcess shell;
            // `printf '%s'` adds no line break and takes the name as an argument, so the output
            // can be compared exactly and "-n" is not read as an option.
            shell.start("/bin/bash", {"-c", "printf '%s' " + shellQuote(name)});
            QVERIFY(shell.waitForFinished(5000));
            QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), name);
        }
        const QString command = gitDiffCommand("-x $(y)");
        // The `--` ends the options, so git takes a name starting with a dash as a path.
        // `--literal-pathspecs` stops wildcards in a name from matching other files, and
        // `--no-ext-diff` keeps external diff programs out.
        QVERIFY(command.endsWith(" -- '-x $(y)'"));
        QVERIFY(command.contains("--no-ext-diff"));
        QVERIFY(command.contains("--literal-pathspecs"));
    }

    // A repository whose settings name a text-conversion driver and a file-system monitor hook, each of
    // which would leave a marker file: the diff and every status command run neither, and still answer.
    void gitRunsNothingTheRepositoryNames() {
        QTemporaryDir dir;
        const QString repo = dir.filePath("repo");
        // Runs a command in the repository and returns its standard output only; exit codes and
        // error text are dropped, so failed setup shows up in the later checks. The directory must
        // exist before the first call.
        auto run = [&](const QString& command) {
            QProcess shell;
            shell.setWorkingDirectory(repo);
            shell.start("/bin/bash", {"-c", command});
            if (!shell.waitForFinished(10000))
                return QString("timed out");
            return QString::fromUtf8(shell.readAllStandardOutput());
        };
        QVERIFY(QDir().mkpath(repo));
        // The file is closed when the lambda returns, so a script is fully written before git
        // tries to run it.
        auto writeFile = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        const QString textconv = dir.filePath("textconv.sh"), monitor = dir.filePath("monitor.sh");
        // Each script leaves its marker beside itself, outside the repository, so a marker can
        // never appear in the status output. This one also prints the file, as a text conversion
        // must.
        QVERIFY(writeFile(textconv, "#!/bin/sh\ntouch \"$(dirname \"$0\")/textconv-ran\"\ncat \"$1\"\n"));
        QVERIFY(writeFile(monitor, "#!/bin/sh\ntouch \"$(dirname \"$0\")/fsmonitor-ran\"\nexit 1\n"));
        QVERIFY(QFile::setPermissions(textconv, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(monitor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(writeFile(repo + "/notes.txt", "one\n"));
        // The name and address go into the repository's own settings, so the commit does not
        // depend on the machine having an identity set up.
        run("git init -q -b main && git config user.email t@example.invalid && git config user.name T && "
            "git add -A && git commit -qm first");
        QVERIFY(writeFile(repo + "/notes.txt", "one\ntwo\n"));
        // Attributes kept under `.git` apply like a `.gitattributes` file but add no untracked
        // file to the results.
        QVERIFY(writeFile(repo + "/.git/info/attributes", "*.txt diff=trap\n"));
        run("git config diff.trap.textconv " + shellQuote(textconv) + " && git config core.fsmonitor " +
            shellQuote(monitor));
        // The trap is armed: a plain diff runs both.
        run("git diff >/dev/null");
        QVERIFY(QFile::exists(dir.filePath("textconv-ran")) && QFile::exists(dir.filePath("fsmonitor-ran")));
        // The markers must go before the real checks, or the final two assertions would see those
        // left by the plain diff.
        QVERIFY(QFile::remove(dir.filePath("textconv-ran")) && QFile::remove(dir.filePath("fsmonitor-ran")));

        // The line breaks on both sides make this match a whole added line.
        QVERIFY2(run(gitDiffCommand("notes.txt")).contains("\n+two\n"), "no diff");
        QCOMPARE(run(QString::fromUtf8(gitcommand::kIsWorkTree)), QString("true\n"));
        QVERIFY(run(QString::fromUtf8(gitcommand::kStatus)).contains(" notes.txt\n"));
        QVERIFY(run(QString::fromUtf8(gitcommand::kStatusForFiles)).contains(" notes.txt\n"));
        // One line was added and none removed, and nothing was staged, so the staged counts are
        // empty. The combined output still ends with the marker line, with nothing after it.
        QCOMPARE(run(QString::fromUtf8(gitcommand::kUnstagedNumstat)), QString("1\t0\tnotes.txt\n"));
        QCOMPARE(run(QString::fromUtf8(gitcommand::kStagedNumstat)), QString());
        QCOMPARE(run(QString::fromUtf8(gitcommand::kCombinedNumstat)),
                 QString("1\t0\tnotes.txt\n") + kStagedMarker + "\n");
        QVERIFY(!QFile::exists(dir.filePath("textconv-ran")));
        QVERIFY(!QFile::exists(dir.filePath("fsmonitor-ran")));
    }

    void iconsByNameExtensionAndPart() {
        // The small set has overlapping entries to show the order of choice: full name, then the
        // longest matching extension, then a part of the name, then the default. "README.md" gives
        // "info" although ".md" matches too, and "app.test.ts" takes ".test.ts" over ".ts".
        const FileIconSet set(R"({"files": {"README.md": ["info", "blue"]},
                                  "extensions": {".md": ["markdown", "blue"], ".test.ts": ["test", "orange"],
                                                 ".ts": ["typescript", "blue"]},
                                  "partials": [["Makefile", ["makefile", "orange"]]],
                                  "default": ["default", "white"]})",
                              R"({"info": "<svg/>"})");
        QCOMPARE(set.choose("README.md"), (FileIconChoice{"info", "blue"}));
        QCOMPARE(set.choose("notes.md"), (FileIconChoice{"markdown", "blue"}));
        QCOMPARE(set.choose("app.test.ts"), (FileIconChoice{"test", "orange"}));
        QCOMPARE(set.choose("app.spec.ts"), (FileIconChoice{"typescript", "blue"}));
        QCOMPARE(set.choose("GNUMakefile"), (FileIconChoice{"makefile", "orange"}));
        QCOMPARE(set.choose("LICENSE"), (FileIconChoice{"default", "white"}));
        QCOMPARE(set.drawing("info"), QByteArray("<svg/>"));
        // The compiled-in set knows common types and has a drawing for each choice.
        const FileIconChoice cpp = FileIconSet::builtIn().choose("main.cpp");
        QCOMPARE(cpp.colour, QString("blue"));
        QVERIFY(FileIconSet::builtIn().drawing(cpp.icon).startsWith("<svg"));
        QVERIFY(
            !FileIconSet::builtIn().drawing(FileIconSet::builtIn().choose("x.unknownext").icon).isEmpty());
    }

    void colours() {
        // The flag picks one of two palettes. Colours are compared as text, so the case of the hex
        // digits matters.
        QCOMPARE(fileIconColour("grey", false), QString("#6b7280"));
        QCOMPARE(fileIconColour("grey", true), QString("#eee"));
        QCOMPARE(fileIconColour("ignore", true), QString("#586e75"));
        QCOMPARE(statusMarkColour("renamed", false), QString("#007AFF"));
        QCOMPARE(statusMarkColour("untracked", true), QString("#b0b0b0"));
        QCOMPARE(statusMarkColour("untracked", false), QString("#8E8E93"));
    }

    void changeRowsAndSubtitles() {
        GitStatusFiles status;
        // The two numbers are lines added and removed.
        status.stagedFiles = {{"a.ts", "src", "src/a.ts", "added", true, 12, 0, {}}};
        status.unstagedFiles = {{"b.md", "", "b.md", "modified", false, 3, 1, {}},
                                {"c.txt", "", "c.txt", "untracked", false, 0, 0, {}}};
        const QList<FilesRow> rows = changeRows(status);
        // One heading and one staged file, then one heading and two unstaged files, make five
        // rows.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].title, QString("Staged Changes (1)"));
        QCOMPARE(rows[0].colour, QString("success"));
        // A zero count is left out: 12 and 0 give "+12", 3 and 1 give "+3 -1", and two zeros leave
        // just the folder. An empty folder is shown as "Project root".
        QCOMPARE(rows[1].subtitle, QString("src • +12"));
        QCOMPARE(rows[2].title, QString("Unstaged Changes (2)"));
        QCOMPARE(rows[2].colour, QString("warning"));
        QCOMPARE(rows[3].subtitle, QString("Project root • +3 -1"));
        QCOMPARE(rows[4].subtitle, QString("Project root"));
        const QList<FilesRow> results =
            resultRows({{"main.cpp", "src/", "src/main.cpp", "file"}, {"src/", "", "src/", "folder"}});
        QCOMPARE(results[0].title, QString("Search Results (2)"));
        QCOMPARE(results[0].colour, QString("textLink"));
        QCOMPARE(results[1].subtitle, QString("src/"));
        QVERIFY(results[2].isFolder);
        QCOMPARE(results[2].subtitle, QString("Project root"));
    }
};

// Needs no display, since it creates only a core application. The include below it is required
// because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(FilePathsTest)
#include "test_file_paths.moc"
