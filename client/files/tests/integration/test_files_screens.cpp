#include "files/file_paths.h"
#include "files/file_viewer_model.h"
#include "files/files_model.h"
#include "sync_harness.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// The longest wait, in milliseconds, for a model or the client's storage to reach an expected
// state.
constexpr int kWait = 20000;

// Names a shell would read as more than a name, and names in other scripts.
const QStringList kAwkwardNames{
    "say \"hi\".txt",    "it's.txt",       "$(touch pwned-dollar).txt",   "`touch pwned-tick`.txt",
    "$HOME.txt",         "with space.txt", QString::fromUtf8("файл.txt"), "-n.txt",
    "--output=pwned.txt"};

// Position i in the returned list is row i of the model, so lists for different roles can be
// compared by the same index. A heading gives an empty string for the roles it doesn't fill, such
// as the path.
QStringList rowValues(const FilesModel& model, int role) {
    QStringList values;
    for (int i = 0; i < model.rowCount(); ++i)
        values << model.data(model.index(i), role).toString();
    return values;
}

} // namespace

// The slots share the session in sid, whose files are changed only in initTestCase(), so the tests
// can rely on the same set of changes.
class FilesScreensTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    // Created in initTestCase() rather than with the object, because it needs an account from a
    // server that may not be running.
    std::unique_ptr<SyncHarness> client;
    QString sid;
    QString folder;

    // The log covers every session on the server. A caller that wants only its own calls has to
    // remember the size beforehand or filter the entries. A missing key on the way gives an empty
    // array.
    QJsonArray rpcLog() {
        return client->control("GET", "/state")
            .toObject()
            .value("companion")
            .toObject()
            .value("rpcLog")
            .toArray();
    }

    std::unique_ptr<FileViewerModel> openFile(const QString& path) {
        auto viewer = std::make_unique<FileViewerModel>();
        viewer->setSync(client->sync.get());
        viewer->setSessionId(sid);
        viewer->setPathParameter(encodePathParameter(path));
        // The QTRY macros leave the enclosing function with a plain return on failure, which
        // doesn't compile in a function that returns a value. The lambda gives them a void
        // function to leave; after a time-out the failure is recorded and the viewer is still
        // returned.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!viewer->loading(), kWait);
        }();
        return viewer;
    }

private slots:
    void initTestCase() {
        // Skipping in initTestCase() skips all the tests of the class.
        if (!standIn.available())
            QSKIP("the stand-in server is not running");
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        QJsonObject files{{"README.md", "# Project\n"},
                          {"src/main.cpp", "int main() {}\n"},
                          {"old name.txt", "moved\n"},
                          {"empty.txt", ""},
                          {"data.bin", QJsonObject{{"base64", "dGV4dAB0ZXh0Cg=="}}}, // "text\0text\n"
                          {"logo.png", "not really a picture\n"}};
        // Each awkward name is there from the start, so its later edit is a modification with a
        // diff and not an untracked file.
        for (const QString& name : kAwkwardNames)
            files.insert(name, "first\n");
        const QJsonObject seeded =
            client->control("POST", "/sessions", QJsonObject{{"git", true}, {"files", files}}).toObject();
        sid = seeded.value("id").toString();
        folder = seeded.value("path").toString();
        QVERIFY(!sid.isEmpty());

        // The agent's work: every awkward name changed, one file staged, one renamed and staged, one new.
        QJsonObject changes{{"README.md", "# Project\n\nMore.\n"}, {"notes.txt", "new\n"}};
        for (const QString& name : kAwkwardNames)
            changes.insert(name, "first\nsecond\n");
        // The add and the mv make two staged entries; the awkward names and notes.txt are not
        // staged.
        const QJsonValue changed = client->control(
            "POST", "/sessions/" + sid + "/files",
            QJsonObject{{"files", changes},
                        {"git", QJsonArray{QJsonArray{"add", "README.md"},
                                           QJsonArray{"mv", "old name.txt", "new name.txt"}}}});
        QVERIFY2(changed.toObject().value("ok").toBool(), "the folder could not be changed");
        QVERIFY(client->restoreConnected());
    }

    // The harness was built on standIn, so it is released first.
    void cleanupTestCase() { client.reset(); }

    void listsStagedUnstagedAndRenamedFiles() {
        FilesModel model;
        model.setSync(client->sync.get());
        model.setSessionId(sid);
        // Setting the inputs doesn't load anything; the model stays in "loading" until refresh()
        // is called.
        QCOMPARE(model.state(), QString("loading"));
        model.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("changes"), kWait);
        QCOMPARE(model.branchText(), QString("main"));
        // Nine awkward names and notes.txt make 10. The list then has 14 rows: a heading, two
        // staged files, the second heading in row 3 and ten unstaged files in rows 4 to 13.
        const int unstaged = int(kAwkwardNames.size()) + 1; // and the untracked notes.txt
        QCOMPARE(model.summaryText(), QString("2 staged • %1 unstaged").arg(unstaged));

        const QStringList kinds = rowValues(model, FilesModel::KindRole);
        const QStringList titles = rowValues(model, FilesModel::TitleRole);
        const QStringList paths = rowValues(model, FilesModel::FullPathRole);
        const QStringList statuses = rowValues(model, FilesModel::StatusRole);
        QCOMPARE(titles.first(), QString("Staged Changes (2)"));
        QCOMPARE(titles.mid(1, 2), (QStringList{"README.md", "new name.txt"}));
        QCOMPARE(statuses.mid(1, 2), (QStringList{"modified", "renamed"}));
        QCOMPARE(titles[3], QString("Unstaged Changes (%1)").arg(unstaged));
        QCOMPARE(kinds.count("change"), 2 + unstaged);
        for (const QString& name : kAwkwardNames) {
            const qsizetype at = paths.indexOf(name);
            // Row 3 is the unstaged heading, so a larger index proves the file is in the second
            // group. A name that isn't found gives -1 and fails here too.
            QVERIFY2(at > 3, qPrintable("not listed: " + name));
            QCOMPARE(statuses[at], QString("modified"));
            // The edit adds one line to a file in the root and removes none, so the subtitle has
            // no minus count.
            QCOMPARE(model.data(model.index(int(at)), FilesModel::SubtitleRole).toString(),
                     QString("Project root • +1"));
            // The row opens exactly this path.
            QCOMPARE(decodePathParameter(
                         model.data(model.index(int(at)), FilesModel::PathParameterRole).toString()),
                     name);
        }
        // The untracked notes.txt comes after the tracked files in the unstaged group.
        QCOMPARE(statuses.last(), QString("untracked"));
    }

    void searchesWhileTypingAndDropsResultsWhenCleared() {
        FilesModel model;
        model.setSync(client->sync.get());
        model.setSessionId(sid);
        model.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("changes"), kWait);
        model.setSearchText("main");
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("results"), kWait);
        const QStringList paths = rowValues(model, FilesModel::FullPathRole);
        QCOMPARE(rowValues(model, FilesModel::KindRole).first(), QString("heading"));
        // Row 0 is the heading that a search text brings, so the first hit is in row 1.
        QCOMPARE(paths[1], QString("src/main.cpp"));
        model.setSearchText("zzzzqqqq");
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("noResults"), kWait);
        model.setSearchText(QString());
        // Clearing the text needs no wait: the model drops its results and goes back to the
        // changes it already holds before the setter returns.
        QCOMPARE(model.state(), QString("changes"));
    }

    // Without changes the screen lists the folder's first files at once; typing then narrows them.
    void aCleanRepositoryListsItsFilesUntilATermNarrowsThem() {
        QJsonObject files;
        // 120 modules and setup.cfg make 121 files, more than the search limit of 100, so the
        // first listing is sure to be cut off. The number is padded to three digits: 7 gives
        // pkg/module007.py.
        for (int n = 0; n < 120; ++n)
            files.insert(QStringLiteral("pkg/module%1.py").arg(n, 3, 10, QChar(u'0')), "x = 1\n");
        files.insert("setup.cfg", "[metadata]\n");
        const QString clean =
            client->control("POST", "/sessions", QJsonObject{{"git", true}, {"files", files}})
                .toObject()
                .value("id")
                .toString();
        // The session was created on the server after the client connected, so the test waits
        // until it reaches the client's storage before giving its id to the model.
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->session(clean), kWait);
        FilesModel model;
        model.setSync(client->sync.get());
        model.setSessionId(clean);
        model.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("results"), kWait);
        QCOMPARE(model.summaryText(), QString("0 staged • 0 unstaged"));
        QCOMPARE(model.rowCount(), FilesModel::kSearchLimit); // no heading without a search text
        QCOMPARE(rowValues(model, FilesModel::KindRole).count("result"), FilesModel::kSearchLimit);
        model.setSearchText("setup");
        // The list is empty while the search runs. value(1) then gives an empty string, where
        // operator[] would be out of range.
        QTRY_COMPARE_WITH_TIMEOUT(rowValues(model, FilesModel::FullPathRole).value(1), QString("setup.cfg"),
                                  kWait);
        // The heading is itself a row, so the count it shows is one less than the number of rows.
        QCOMPARE(rowValues(model, FilesModel::TitleRole).first(),
                 QString("Search Results (%1)").arg(model.rowCount() - 1));
    }

    void aFolderOutsideGitIsNotARepositoryWhateverTheSearch() {
        const QString plain =
            client->control("POST", "/sessions", QJsonObject{{"files", QJsonObject{{"a.txt", "x\n"}}}})
                .toObject()
                .value("id")
                .toString();
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->session(plain), kWait);
        FilesModel model;
        model.setSync(client->sync.get());
        model.setSessionId(plain);
        // Set before the status is loaded, this text starts no search. When the status turns out
        // to be missing, updateSearch() still doesn't search, so the state can't become "results".
        model.setSearchText("a");
        model.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(model.state(), QString("notRepo"), kWait);
        QCOMPARE(model.rowCount(), 0);
    }

    // Every awkward name gets its own diff and content, and no part of any name runs.
    void diffsAwkwardNamesWithoutRunningThem() {
        for (const QString& name : kAwkwardNames) {
            const auto viewer = openFile(name);
            QVERIFY2(viewer->error().isEmpty(), qPrintable(name + ": " + viewer->error()));
            QCOMPARE(viewer->fileName(), name);
            QCOMPARE(viewer->content(), QString("first\nsecond\n"));
            QCOMPARE(viewer->mode(), QString("diff"));
            // The line breaks on both sides make this match a whole added line and not part of a
            // longer one.
            QVERIFY2(viewer->diff().contains("\n+second\n"), qPrintable(name + ": " + viewer->diff()));
            const QVariantList lines = viewer->diffLines();
            QCOMPARE(lines.first().toMap().value("text").toString().left(10), QString("diff --git"));
        }
        // These files would appear in the session's folder if a shell ran the touch in a name, or
        // if git took the last name as its --output option.
        for (const char* trap : {"pwned-dollar", "pwned-tick", "pwned.txt"})
            QVERIFY2(!QFile::exists(QDir(folder).filePath(QString::fromUtf8(trap))), trap);
        QStringList commands;
        for (const QJsonValue call : rpcLog()) {
            const QJsonObject entry = call.toObject();
            // The log holds other shell commands as well; this text picks out the file diffs.
            if (entry.value("method").toString() == "bash" &&
                entry.value("params").toObject().value("command").toString().contains(" diff --no-ext-diff"))
                commands << entry.value("params").toObject().value("command").toString();
        }
        // The whole command has to equal what gitDiffCommand() builds for the name, so a
        // difference in quoting alone fails the test.
        for (const QString& name : kAwkwardNames)
            QVERIFY2(commands.contains(gitDiffCommand(name)), qPrintable(name));
    }

    void binaryEmptyAndMissingFiles() {
        // Taken before the first viewer opens, so that a call made for the picture would change
        // the size.
        const int readsBefore = int(rpcLog().size());
        const auto picture = openFile("logo.png");
        QVERIFY(picture->isBinary());
        QCOMPARE(rpcLog().size(), readsBefore); // decided by the extension, nothing asked

        const auto data = openFile("data.bin");
        QVERIFY(data->isBinary());
        QVERIFY(data->error().isEmpty());

        // An empty file is neither binary nor an error, and without a diff the viewer shows the
        // file itself.
        const auto empty = openFile("empty.txt");
        QVERIFY(!empty->isBinary());
        QVERIFY(empty->error().isEmpty());
        QCOMPARE(empty->content(), QString());
        QCOMPARE(empty->diff(), QString());
        QCOMPARE(empty->mode(), QString("file"));

        const auto missing = openFile("no/such/file.txt");
        QCOMPARE(missing->error(), QString("File not found"));

        // This file was never edited after seeding, so it has content but no diff.
        const auto unchanged = openFile("src/main.cpp");
        QCOMPARE(unchanged->content(), QString("int main() {}\n"));
        QCOMPARE(unchanged->diff(), QString());
        QCOMPARE(unchanged->language(), QString("cpp"));
    }

    void aSessionWithoutAFolderGetsOnlyTheFile() {
        const QString other =
            client
                ->control("POST", "/sessions",
                          QJsonObject{{"git", true}, {"files", QJsonObject{{"a.txt", "one\n"}}}})
                .toObject()
                .value("id")
                .toString();
        // Changing the file gives git something to report, so the empty diff checked below comes
        // from the missing folder and not from an unchanged file.
        client->control("POST", "/sessions/" + other + "/files",
                        QJsonObject{{"files", QJsonObject{{"a.txt", "two\n"}}}});
        client->control("PATCH", "/sessions/" + other + "/metadata",
                        QJsonObject{{"metadata", QJsonObject{{"path", ""}}}});
        // The cleared path has to reach the client before the viewer opens, or the viewer would
        // still see a folder. The host is checked as well, to show that the rest of the metadata
        // is present.
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->session(other) &&
                                     client->storage->session(other)->metadataText("path").isEmpty() &&
                                     client->storage->session(other)->metadataText("host") == "standin-host",
                                 kWait);
        const qsizetype callsBefore = rpcLog().size();
        FileViewerModel viewer;
        viewer.setSync(client->sync.get());
        viewer.setSessionId(other);
        viewer.setPathParameter(encodePathParameter("a.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.loading(), kWait);
        QCOMPARE(viewer.content(), QString("two\n"));
        QCOMPARE(viewer.diff(), QString());
        QStringList methods; // what the viewer asked of this session
        const QJsonArray calls = rpcLog();
        // Starting at callsBefore leaves out earlier calls, and the target leaves out those of
        // other sessions.
        for (qsizetype i = callsBefore; i < calls.size(); ++i) {
            const QJsonObject call = calls[i].toObject();
            if (call.value("target").toString() == other)
                methods << call.value("method").toString();
        }
        // Comparing the whole list proves that the file was read exactly once and that no diff
        // command was sent.
        QCOMPARE(methods, QStringList{"readFile"});
    }

    void aReadThatFailsOnTheWayIsAnError() {
        // Only readFile is refused, so the viewer reports the error and still gets its diff, which
        // is made by a shell command. Test slots run in the order they are declared, so no later
        // test meets this setting.
        client->control("POST", "/rpc-behaviour",
                        QJsonObject{{"method", "readFile"}, {"behaviour", "refuse"}, {"error", "no"}});
        const auto viewer = openFile("with space.txt");
        QCOMPARE(viewer->error(), QString("RPC call failed"));
        QVERIFY(viewer->diff().contains("+second"));
    }
};

// The models need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(FilesScreensTest)
#include "test_files_screens.moc"
