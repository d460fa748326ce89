/*
 * Checks the diff parser with a table of small diffs, each compared on old text, new text and file
 * name. The rows cover well-formed hunks, content that looks like a header, and counts that are
 * missing, wrong or too large, where the parser changes from counting to its line rules. A last
 * test feeds it noise and only asks for an empty name.
 */
#include "tools/codex_diff.h"

#include <QTest>

using namespace tandry;

class TestCodexDiff : public QObject {
    Q_OBJECT
private slots:
    // Each row gives its values in the order of these columns, and readsDiffs fetches them by the
    // same names.
    void readsDiffs_data() {
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("new file: name from +++ b/, every line added")
            << "diff --git a/src/new.ts b/src/new.ts\nnew file mode 100644\nindex 0000000..e69de29\n"
               "--- /dev/null\n+++ b/src/new.ts\n@@ -0,0 +1,3 @@\n+export const a = 1;\n+\n+export const b = "
               "2;\n"
            << ""
            << "export const a = 1;\n\nexport const b = 2;"
            << "src/new.ts";
        // The last line is a lone space, an empty context line, so both sides end in a line break
        // after joining.
        QTest::newRow("modified file with context, removals and additions")
            << "--- a/x.py\n+++ b/x.py\n@@ -1,3 +1,3 @@\n def f():\n-    return 1\n+    return 2\n \n"
            << "def f():\n    return 1\n"
            << "def f():\n    return 2\n"
            << "x.py";
        QTest::newRow("+++ without b/ keeps the whole name") << "+++ plain/name.txt\n@@ -1 +1 @@\n-a\n+b\n"
                                                             << "a"
                                                             << "b"
                                                             << "plain/name.txt";
        // The count of 2 old lines keeps the hunk open, so "--- a comment" loses one '-' and
        // stays. " keep" then brings both counts to zero.
        QTest::newRow("removed line that starts with -- stays content")
            << "--- a/m.sql\n+++ b/m.sql\n@@ -1,2 +1,1 @@\n--- a comment\n keep\n"
            << "-- a comment\nkeep"
            << "keep"
            << "m.sql";
        // The context line leaves 0 old and 1 new, so the hunk is still open for the added line.
        QTest::newRow("added line that starts with ++ stays content, name unchanged")
            << "--- a/c.cpp\n+++ b/c.cpp\n@@ -1,1 +1,2 @@\n x;\n+++i;\n"
            << "x;"
            << "x;\n++i;"
            << "c.cpp";
        // " same" closes the first hunk, so the next headers are read as headers again. Both
        // files' lines end up in one text, and the last name wins.
        QTest::newRow("both tricky lines in one hunk, then a second file")
            << "--- a/a.md\n+++ b/a.md\n@@ -1,2 +1,2 @@\n---\n+++ b/not-a-header\n same\n"
               "diff --git a/b.md b/b.md\n--- a/b.md\n+++ b/b.md\n@@ -1 +1 @@\n-old\n+new\n"
            << "--\nsame\nold"
            << "++ b/not-a-header\nsame\nnew"
            << "b.md";
        // With one line owed to each side, only the first character is removed: "---x" gives "--x"
        // and "++++y" gives "+++y".
        QTest::newRow("counts left out mean one line each") << "+++ b/f\n@@ -3 +3 @@\n---x\n++++y\n"
                                                            << "--x"
                                                            << "+++y"
                                                            << "f";
        // The first marker comes while one new line is still owed, the second after both counts
        // reached zero, so the two separate checks are both exercised.
        QTest::newRow("no newline marker is skipped inside and after the counts")
            << "+++ b/f\n@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+b\n\\ No newline at end of file\n"
            << "a"
            << "b"
            << "f";
        // The counts go from 3 and 3 to 2 and 2, then 1 and 1 at the empty line, leaving one
        // removal and one addition.
        QTest::newRow("empty line inside a hunk is an empty context line")
            << "+++ b/f\n@@ -1,3 +1,3 @@\n a\n\n-c\n+d\n"
            << "a\n\nc"
            << "a\n\nd"
            << "f";
        // The carriage return must go before the name is taken, or it would end up in "w.txt".
        QTest::newRow("CRLF line ends are not content") << "+++ b/w.txt\r\n@@ -1 +1 @@\r\n-a\r\n+b\r\n"
                                                        << "a"
                                                        << "b"
                                                        << "w.txt";
        QTest::newRow("lines before the first hunk are ignored")
            << "some words\n+looks added\n-looks removed\n+++ b/f\n@@ -1 +1 @@\n-x\n+y\n"
            << "x"
            << "y"
            << "f";
        // No counts come from this header, so "--- gone" is skipped while "+kept" and "-x" go by
        // their prefix.
        QTest::newRow("unparsable hunk header: the line rules alone (--- taken for a header)")
            << "+++ b/f\n@@ garbage @@\n--- gone\n+kept\n-x\n"
            << "x"
            << "kept"
            << "f";
        // After one line each, 8 are still owed to both sides, so "--- a/next" is taken as the
        // removed line "-- a/next".
        QTest::newRow("counts too large: a following header line is read as content")
            << "+++ b/a\n@@ -1,9 +1,9 @@\n-a\n+b\n--- a/next\n"
            << "a\n-- a/next"
            << "b"
            << "a";
        // The counts are used up after "+b". "+c" is still added by its prefix, but "--- d" now
        // passes for a header.
        QTest::newRow("counts too small: the rest is read by the line rules")
            << "+++ b/f\n@@ -1 +1 @@\n-a\n+b\n+c\n--- d\n"
            << "a"
            << "b\nc"
            << "f";
        // "random text" has no valid prefix, so it resets the counts and is itself dropped. That
        // is why "--- x" after it is skipped as a header.
        QTest::newRow("other lines inside wrong counts end the counting")
            << "+++ b/f\n@@ -1,5 +1,5 @@\n-a\nrandom text\n--- x\n+b\n"
            << "a"
            << "b"
            << "f";
        // The old count does not fit in 64 bits, so the valid new count is dropped with it. "---b"
        // then goes as a header and only "a" is left.
        QTest::newRow("huge counts do not overflow")
            << "+++ b/f\n@@ -1,99999999999999999999 +1,1 @@\n-a\n---b\n"
            << "a"
            << ""
            << "f";
        // Splitting an empty text still yields one empty line, which is ignored because no hunk
        // has begun.
        QTest::newRow("empty text") << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("not a diff at all") << "hello\nworld"
                                           << ""
                                           << ""
                                           << "";
        // "/dev/null" has no "b/" to strip, so it is kept as the name.
        QTest::newRow("only headers, no hunk")
            << "diff --git a/x b/x\ndeleted file mode 100644\n--- a/x\n+++ /dev/null\n"
            << ""
            << ""
            << "/dev/null";
        // The new side owes nothing from the start; the old count of 2 alone keeps the hunk open.
        QTest::newRow("deleted file: every line removed")
            << "diff --git a/gone.txt b/gone.txt\ndeleted file mode 100644\n--- a/gone.txt\n+++ /dev/null\n"
               "@@ -1,2 +0,0 @@\n-one\n-two\n"
            << "one\ntwo"
            << ""
            << "/dev/null";
    }
    void readsDiffs() {
        QFETCH(QString, diff);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, fileName);
        const CodexDiff parsed = parseCodexDiff(diff);
        QCOMPARE(parsed.oldText, oldText);
        QCOMPARE(parsed.newText, newText);
        QCOMPARE(parsed.fileName, fileName);
    }

    void survivesArbitraryBytes() {
        // Odd characters, lone markers and a stray NUL: a result, never a crash.
        static const char raw[] = "@@\n@@ -\n@@ -1, +1, @@\n+\n-\n \n\\\n\0\n\xF0\x9F\x98\x80\n\xFF";
        // The explicit length carries the text past the NUL in its middle, and the minus one
        // leaves out the terminator.
        const QString noise = QString::fromUtf8(raw, sizeof(raw) - 1);
        const CodexDiff parsed = parseCodexDiff(noise);
        // Holds because no line of the noise begins with "+++ ", the one thing that sets a name.
        QVERIFY(parsed.fileName.isEmpty());
    }
};

// No application object is created; the parser works on strings alone and needs no event loop.
QTEST_APPLESS_MAIN(TestCodexDiff)
#include "test_codex_diff.moc"
