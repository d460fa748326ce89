/*
 * Checks the log writer by pointing HOME at a temporary folder, logging, then reading back the
 * file, its contents and its permission bits. HOME belongs to the whole process and keeps its last
 * value between tests, so each test that logs sets or clears it first. The last test covers the
 * quoting helpers, which need no folder.
 */
#include "native/debug_text.h"
#include "native/siri_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tandry::shell;

namespace {

mode_t modeOf(const QString& path) {
    // Zeroed first, so a path that cannot be read gives mode 0, which matches neither 0600 nor
    // 0700.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

class TestSiriLog : public QObject {
    Q_OBJECT
private slots:
    void withoutHomeNothingIsCreated() {
        QTemporaryDir cwd;
        const QByteArray savedHome = qgetenv("HOME");
        qunsetenv("HOME");
        const QString before = QDir::currentPath();
        // The working folder is an empty one, so a log path built from a missing home, and
        // therefore relative, would show up in it.
        QDir::setCurrent(cwd.path());
        siri_log("nothing");
        // Both are put back before the check, because a failing QVERIFY returns at once.
        QDir::setCurrent(before);
        qputenv("HOME", savedHome);
        QVERIFY(QDir(cwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void foldersAreMadeAndLinesAppendedUnescaped() {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        siri_log("first");
        siri_log("two\nlines");
        QFile file(home.path() + "/Library/Logs/Tandry/siri.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QCOMPARE(lines.size(), 4); // three lines and the empty text after the last line feed
        QVERIFY(QRegularExpression(R"(^\d{10,} first$)").match(lines[0]).hasMatch());
        QVERIFY(QRegularExpression(R"(^\d{10,} two$)").match(lines[1]).hasMatch());
        QCOMPARE(lines[2], QString("lines"));
    }

    // The log and the folders made for it are the user's alone, whatever the file-creation mask; a log an
    // earlier version left readable to others is narrowed, and a link in its place is not written through.
    void theLogIsPrivate() {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        // With this mask a plain create gives 0644 for files and 0755 for folders, so the strict
        // modes below cannot come from the mask.
        const mode_t mask = ::umask(022);
        siri_log("first");
        const QString folder = home.path() + "/Library/Logs/Tandry";
        QCOMPARE(modeOf(folder + "/siri.log"), mode_t(0600));
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(home.path() + "/Library"), mode_t(0700));

        ::chmod(QFile::encodeName(folder + "/siri.log").constData(), 0644);
        // The file already exists, so a mode passed when opening it would change nothing: the call
        // has to narrow it itself.
        siri_log("second");
        QCOMPARE(modeOf(folder + "/siri.log"), mode_t(0600));

        const QString other = home.path() + "/notes.txt";
        QFile notes(other);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("notes");
        notes.close();
        QVERIFY(QFile::remove(folder + "/siri.log"));
        QVERIFY(QFile::link(other, folder + "/siri.log"));
        siri_log("third");
        ::umask(mask);
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("notes"));
    }

    void unwritableLogIsSilent() {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        QVERIFY(QDir().mkpath(home.path() + "/Library/Logs/Tandry/siri.log")); // a folder where the file goes
        // There is no result to check: the test passes when the call returns normally.
        siri_log("lost quietly");
    }

    void debugFormsQuoteLikeTheLogExpects() {
        QCOMPARE(debugQuoted("a \"b\" \\c"), QString("\"a \\\"b\\\" \\\\c\""));
        // Control characters without a short escape are written as their hex code in braces,
        // without leading zeros.
        QCOMPARE(debugQuoted("line\nbreak\ttab\x01"), QString("\"line\\nbreak\\ttab\\u{1}\""));
        QCOMPARE(debugResult(nullptr), QString("Ok(())"));
        const QString error = "no group container";
        QCOMPARE(debugResult(&error), QString("Err(\"no group container\")"));
        QVERIFY(systemErrorText(2).endsWith(" (os error 2)"));
    }
};

QTEST_GUILESS_MAIN(TestSiriLog)
#include "test_siri_log.moc"
