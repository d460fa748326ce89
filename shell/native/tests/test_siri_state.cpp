/*
 * Runs the snapshot writer, the group folder probe and the write loop against real files in a
 * temporary home. The writer fills siri-state.json.tmp, flushes it and renames it over
 * siri-state.json; the failure tests block one of these steps at a time and check which text is
 * left in which file. Most outcomes are checked twice, in the returned error and in the last line
 * of the log. Every test starts from an emptied home, so tests that plant files in the container
 * call group_container() first to create it.
 */
#include "native/siri_state.h"
#include "native/write_all.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tandry::shell;

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty text, so this result alone does not tell a
    // missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

mode_t modeOf(const QString& path) {
    // Stays zeroed when the path cannot be read, so a missing file gives mode 0 and fails the
    // comparisons with 0600 and 0700.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

class TestSiriState : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Both paths are set again by init() and only name places: neither exists until the code under
    // test creates it.
    QString container;
    QString logPath;

    QStringList logLines() { return readFile(logPath).split('\n', Qt::SkipEmptyParts); }
    // Drops the first field, the timestamp, and keeps the rest with its spaces: "1234567890 app
    // start" gives "app start". At least one line must have been logged, since last() needs a list
    // that is not empty.
    QString lastLogMessage() { return logLines().last().section(' ', 1); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by the one before.
    void init() {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        container = home.path() + "/Library/Group Containers/" TANDRY_APP_GROUP;
        logPath = home.path() + "/Library/Logs/Tandry/siri.log";
        // This removes the home folder itself too, hence the mkpath() after it.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
    }

    void containerIsMadePrivateWhenMissing() {
        // The call creates the folder as well as naming it; the mode check after it relies on
        // that.
        QCOMPARE(group_container(), std::optional<QString>(container));
        QCOMPARE(modeOf(container), mode_t(0700));
    }

    void writesTheTextUnchangedAndLogsItsByteLength_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not json") << "not {json" << 9;
        // 17 characters, but é takes two bytes and ☕ three in UTF-8: 17 + 1 + 2 = 20.
        QTest::newRow("non-ASCII counted in bytes") << R"({"name":"Café ☕"})" << 20;
    }
    void writesTheTextUnchangedAndLogsItsByteLength() {
        QFETCH(QString, json);
        QFETCH(int, bytes);
        QCOMPARE(siri_write_state(json), std::nullopt);
        const QString file = container + "/siri-state.json";
        QCOMPARE(readFile(file), json);
        QCOMPARE(QFileInfo(file).size(), bytes);
        // For the empty row this is the check that proves the file exists, as a missing one would
        // also read as empty with size 0.
        QCOMPARE(modeOf(file), mode_t(0600));
        QVERIFY(!QFile::exists(container + "/siri-state.json.tmp"));
        QCOMPARE(lastLogMessage(), QString("siri_write_state len=%1 -> Ok(())").arg(bytes));
    }

    void leftoverTemporaryFileEndsPrivate() {
        QVERIFY(group_container());
        QFile stale(container + "/siri-state.json.tmp");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Longer than the new text on purpose: writing "{}" over these 38 bytes without truncating
        // would leave the old tail behind.
        stale.write("an older and much longer snapshot text");
        stale.close();
        ::chmod(QFile::encodeName(stale.fileName()).constData(), 0644);
        QCOMPARE(siri_write_state("{}"), std::nullopt);
        QCOMPARE(readFile(container + "/siri-state.json"), QString("{}"));
        QCOMPARE(modeOf(container + "/siri-state.json"), mode_t(0600));
    }

    // Whatever was left at the temporary file's path, a link to another file (of any kind) is not written
    // through: the other file keeps its contents, and the snapshot lands in a file of its own.
    void aLinkAtTheTemporaryPathIsNotWrittenThrough_data() {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        // A hard link is an ordinary file to open(), so refusing to follow symbolic links does not
        // cover this row.
        QTest::newRow("hard link") << false;
    }
    void aLinkAtTheTemporaryPathIsNotWrittenThrough() {
        QFETCH(bool, symbolic);
        QVERIFY(group_container());
        const QString other = home.path() + "/notes.txt";
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own notes");
        file.close();
        const QByteArray tmp = QFile::encodeName(container + "/siri-state.json.tmp");
        const QByteArray target = QFile::encodeName(other);
        QCOMPARE(symbolic ? ::symlink(target.constData(), tmp.constData())
                          : ::link(target.constData(), tmp.constData()),
                 0);
        QCOMPARE(siri_write_state("{\"v\":1}"), std::nullopt);
        QCOMPARE(readFile(other), QString("the user's own notes"));
        const QString snapshot = container + "/siri-state.json";
        // rename() moves a symbolic link as it is, so a link left at the temporary path would have
        // become the snapshot.
        QVERIFY(!QFileInfo(snapshot).isSymLink());
        QCOMPARE(readFile(snapshot), QString("{\"v\":1}"));
        QCOMPARE(modeOf(snapshot), mode_t(0600));
    }

    // The text reaches the disk before it replaces the snapshot; when it cannot, the old snapshot stays.
    void aFailedFlushKeepsTheOldSnapshot() {
        QVERIFY(group_container());
        QCOMPARE(siri_write_state("old"), std::nullopt);
        // Static because the lambda below captures nothing and could not reach an ordinary local
        // variable.
        static int flushed = -1;
        const SyncFunction failing = [](int fd) {
            flushed = fd;
            // The reported error takes its number from errno, so the stub sets it as a real failed
            // flush would; EIO is the 5 checked below.
            errno = EIO;
            return -1;
        };
        const auto error = writeSiriState("new", group_container(), failing);
        QVERIFY(flushed >= 0);
        QVERIFY(error);
        QVERIFY2(error->startsWith("write: ") && error->endsWith("(os error 5)"), qPrintable(*error));
        QCOMPARE(readFile(container + "/siri-state.json"), QString("old"));
        QVERIFY(lastLogMessage().startsWith("siri_write_state len=3 -> Err(\"write: "));
    }

    void noContainerIsReportedAndLogged() {
        // The log lies outside the container, so this failure can still be recorded.
        QCOMPARE(writeSiriState("{}", std::nullopt),
                 std::optional<QString>("no group container (entitlement not honored)"));
        QCOMPARE(
            lastLogMessage(),
            QString(R"x(siri_write_state len=2 -> Err("no group container (entitlement not honored)"))x"));
    }

    void failedOpenKeepsTheOldSnapshotAndQuotesTheSystemError() {
        QVERIFY(group_container());
        QCOMPARE(siri_write_state("old"), std::nullopt);
        // A folder in the way of the temporary file makes the open fail with a system error.
        QVERIFY(QDir().mkdir(container + "/siri-state.json.tmp"));
        const auto error = siri_write_state("new");
        QVERIFY(error);
        QVERIFY2(error->startsWith("open: ") && error->contains(QRegularExpression(R"(\(os error \d+\)$)")),
                 qPrintable(*error));
        QCOMPARE(readFile(container + "/siri-state.json"), QString("old"));
        QVERIFY(lastLogMessage().startsWith(R"(siri_write_state len=3 -> Err("open: )"));
    }

    void failedRenameLeavesTheNewTextInTheTemporaryFile() {
        QVERIFY(group_container());
        // A folder that is not empty where the snapshot goes: the rename onto it fails.
        QVERIFY(QDir().mkpath(container + "/siri-state.json/inside"));
        const auto error = siri_write_state("new");
        QVERIFY(error);
        const QRegularExpression systemError("\\(os error \\d+\\)$");
        QVERIFY2(error->startsWith("rename: ") && error->contains(systemError), qPrintable(*error));
        // The whole text is already in the temporary file, which shows that writing ends before
        // the rename is tried.
        QCOMPARE(readFile(container + "/siri-state.json.tmp"), QString("new"));
        QVERIFY(lastLogMessage().startsWith("siri_write_state len=3 -> Err(\"rename: "));
    }

    void failedWriteKeepsTheOldSnapshot() {
        QVERIFY(group_container());
        QCOMPARE(siri_write_state("old"), std::nullopt);
        // Files may not grow past 8 bytes for a moment: the snapshot's write fails half way.
        struct sigaction ignore {
        }, previous{};
        // Going over the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, write() fails with EFBIG instead, the 27 checked below.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previous);
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Of the 64 bytes the first write takes 8 and the next one fails. The limit holds for the
        // log file as well, so no log line can be relied on here.
        const auto error = siri_write_state(QString(64, 'n'));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &previous, nullptr);
        // Checks start only after the limit and the signal handling are restored, because a
        // failing one returns from the test at once.
        QVERIFY(error);
        QVERIFY2(error->startsWith("write: ") && error->endsWith("(os error 27)"), qPrintable(*error));
        QCOMPARE(readFile(container + "/siri-state.json"), QString("old"));
        QCOMPARE(readFile(container + "/siri-state.json.tmp"), QString(8, 'n'));
    }

    void aWriteThatTakesNothingFails() {
        // write() answering 0 for ever must end the loop, not spin in it.
        static int calls = 0;
        calls = 0;
        const WriteFunction stuck = [](int, const void*, size_t) -> ssize_t {
            // Turns into an error after 100 calls, so a loop that kept trying would fail the call
            // count below rather than hang the test.
            return ++calls > 100 ? -1 : 0;
        };
        // Cleared because the stub never sets errno: the EIO below can then come only from
        // writeAll().
        errno = 0;
        QVERIFY(!writeAll(-1, "snapshot", stuck));
        QCOMPARE(errno, EIO);
        QCOMPARE(calls, 1);
        const WriteFunction shortWrites = [](int, const void*, size_t) -> ssize_t {
            return 1;
        };
        // One byte is taken per call, so "abc" needs three rounds, each starting one byte further
        // on.
        QVERIFY(writeAll(-1, "abc", shortWrites));
    }

    void readerNeverSeesAPartialSnapshot() {
        QVERIFY(group_container());
        const QString big = QString(200000, 'x');
        const QString small = "{}";
        // A snapshot must exist before the reader starts, since a missing file reads as empty text
        // and would count as torn.
        QCOMPARE(siri_write_state(small), std::nullopt);
        std::atomic<bool> done{false};
        std::atomic<int> torn{0};
        QThread* reader = QThread::create([&] {
            while (!done) {
                const QString text = readFile(container + "/siri-state.json");
                if (text != big && text != small)
                    ++torn;
            }
        });
        reader->start();
        for (int i = 0; i < 200; ++i)
            QCOMPARE(siri_write_state(i % 2 ? small : big), std::nullopt);
        done = true;
        // The reader uses this function's local variables by reference, so it has to end before
        // they go out of scope.
        reader->wait();
        delete reader;
        QCOMPARE(torn.load(), 0);
    }

    void onlyAnAbsoluteUnicodeHomeCounts_data() {
        // The same homes the Siri extension refuses: the writer and the reader must agree on the folder.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("relative") << QByteArray(".");
        QTest::newRow("relative folder") << QByteArray("me");
        QTest::newRow("not UTF-8") << QByteArray("/\xff");
    }
    void onlyAnAbsoluteUnicodeHomeCounts() {
        QFETCH(QByteArray, value);
        // Run from inside the test's home so that a relative home would land there, and a non-UTF-8 one
        // names a real folder in it.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home.path()));
        const QByteArray absoluteOdd = QFile::encodeName(home.path()) + "/\xff";
        // The row's value only marks the case; the home really used is a non-UTF-8 name below the
        // test's own folder.
        qputenv("HOME", value == "/\xff" ? absoluteOdd : value);
        // Hides the member of the same name, which still holds the path built by init().
        const auto container = group_container();
        siri_write_state("{}");
        // The probe file's name starts with a dot, so the listing below has to include hidden
        // entries to notice it.
        runAppGroupProbe();
        qputenv("HOME", home.path().toUtf8());
        QDir::setCurrent(previous);
        QCOMPARE(container, std::nullopt);
        // Nothing was written anywhere below the test's home.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void aFailedProbeLogsTheSystemError() {
        QVERIFY(group_container());
        // A folder where the probe file goes: it cannot be opened for writing.
        QVERIFY(QDir().mkdir(container + "/.probe"));
        runAppGroupProbe();
        const QRegularExpression line(
            "^app start v0\\.1\\.0 group-folder probe -> Err\\(\"[^\"]+ \\(os error \\d+\\)\"\\)$");
        QVERIFY2(line.match(lastLogMessage()).hasMatch(), qPrintable(lastLogMessage()));
        QVERIFY(lastLogMessage().contains("(os error 21)")); // EISDIR
    }

    void probeWritesOkAndLogsTheOutcome() {
        // init() has removed the container, so the probe also has to create it here.
        runAppGroupProbe();
        QCOMPARE(readFile(container + "/.probe"), QString("ok"));
        QCOMPARE(lastLogMessage(),
                 QString("app start v0.1.0 group-folder probe -> Ok(\"%1\")").arg(container));
        // An explicit nullopt stands for a missing container, while the call without an argument
        // used the real one.
        runAppGroupProbe(std::nullopt);
        QCOMPARE(lastLogMessage(),
                 QString(R"(app start v0.1.0 group-folder probe -> Err("no group container"))"));
    }
};

QTEST_GUILESS_MAIN(TestSiriState)
#include "test_siri_state.moc"
