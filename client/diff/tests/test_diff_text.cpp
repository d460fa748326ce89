/*
 * Checks that printed diff text is split into typed lines with the right old and new numbers, and
 * that one number is formatted for display. Each table row pairs a diff with a compact list of
 * expected kinds and numbers; the parsed lines are reduced to the same notation, so one comparison
 * covers the whole result. A second comparison joins the parsed texts again and must give back the
 * input unchanged. Zero stands for a number that a line does not have.
 */
#include "diff/diff_text.h"

#include <QTest>

using namespace tandry;
using Kind = DiffTextLine::Kind;

namespace {

// Each line as "<kind letter><old>/<new>": h file header, @ hunk, + added, - removed, c context; 0 for none.
QStringList shapes(const QList<DiffTextLine>& lines) {
    QStringList out;
    for (const DiffTextLine& line : lines) {
        // A kind not named here falls through to 'c', so text outside any hunk, such as git's
        // "index" line, reads as context and is told apart by its 0/0 numbers.
        const char letter = line.kind == Kind::FileHeader ? 'h'
                            : line.kind == Kind::Hunk     ? '@'
                            : line.kind == Kind::Added    ? '+'
                            : line.kind == Kind::Removed  ? '-'
                                                          : 'c';
        out << QStringLiteral("%1%2/%3").arg(QLatin1Char(letter)).arg(line.oldNumber).arg(line.newNumber);
    }
    return out;
}

} // namespace

class DiffTextTest : public QObject {
    Q_OBJECT

private slots:
    void linesAreNumberedFromTheirHunks_data() {
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("git's whole output, two hunks")
            << QStringLiteral("diff --git a/src/a.ts b/src/a.ts\n"
                              "index 1111111..2222222 100644\n"
                              "--- a/src/a.ts\n"
                              "+++ b/src/a.ts\n"
                              "@@ -1,3 +1,3 @@ export function parse() {\n"
                              " one\n"
                              "-two\n"
                              "+TWO\n"
                              " three\n"
                              "@@ -40,2 +40,3 @@\n"
                              " forty\n"
                              "+forty and a half\n"
                              " forty-one\n")
            << QStringList{"c0/0", "c0/0", "h0/0", "h0/0",   "@0/0",  "c1/1",  "-2/0",
                           "+0/2", "c3/3", "@0/0", "c40/40", "+0/41", "c41/42"};
        // Inside a hunk the first character decides: a removed SQL comment and an added increment are
        // changes, and the numbers after them stay right.
        QTest::newRow("changed lines that look like file headers")
            << QStringLiteral(
                   "--- a/q.sql\n+++ b/q.sql\n@@ -7,3 +7,3 @@\n--- old note\n+++i;\n keep\n-x\n+y\n")
            << QStringList{"h0/0", "h0/0", "@0/0", "-7/0", "+0/7", "c8/8", "-9/0", "+0/9"};
        // "-3 +3" stands for "-3,1 +3,1", so exactly one line on each side gets a number.
        QTest::newRow("counts left out are one")
            << QStringLiteral("@@ -3 +3 @@\n-a\n+b\n") << QStringList{"@0/0", "-3/0", "+0/3"};
        // The old side is empty, with start and count both 0, and the added lines are numbered
        // from 1.
        QTest::newRow("a new file") << QStringLiteral("@@ -0,0 +1,2 @@\n+a\n+b\n")
                                    << QStringList{"@0/0", "+0/1", "+0/2"};
        // The backslash line is a remark about the line before it. It gets no numbers and must not
        // use up a count, or the "+a" after it would lose its number 1.
        QTest::newRow("no newline at the end")
            << QStringLiteral("@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a\n")
            << QStringList{"@0/0", "-1/0", "c0/0", "+0/1"};
        // An empty context line (trailing blanks stripped by whatever passed the text on) is still a line.
        QTest::newRow("an empty context line") << QStringLiteral("@@ -5,3 +5,3 @@\n a\n\n-b\n+c\n")
                                               << QStringList{"@0/0", "c5/5", "c6/6", "-7/0", "+0/7"};
        // More lines than the header counts: the extra ones get no numbers rather than wrong ones.
        QTest::newRow("lines beyond the header's counts")
            << QStringLiteral("@@ -1,1 +1,1 @@\n-a\n+b\n c\n-d\n")
            << QStringList{"@0/0", "-1/0", "+0/1", "c0/0", "-0/0"};
        // A combined diff's header has three ranges, so no start numbers are taken from it. The
        // line still counts as a hunk header, and the lines below are still sorted by their first
        // character: "-+b" is a removal, without a number.
        QTest::newRow("a header that does not parse")
            << QStringLiteral("@@@ -1,2 -1,2 +1,2 @@@\n  a\n-+b\n") << QStringList{"@0/0", "c0/0", "-0/0"};
        QTest::newRow("nothing") << QString() << QStringList{};
        // The text ends in two line breaks. The last one closes the empty line before it, and that
        // line comes after the header's counts are used up, so it is "c0/0".
        QTest::newRow("one final line break is no line")
            << QStringLiteral("@@ -1 +1 @@\n-a\n+b\n\n") << QStringList{"@0/0", "-1/0", "+0/1", "c0/0"};
    }
    void linesAreNumberedFromTheirHunks() {
        QFETCH(QString, diff);
        QFETCH(QStringList, expected);
        const QList<DiffTextLine> lines = numberedDiffText(diff);
        QCOMPARE(shapes(lines), expected);
        // Every line keeps its text as printed.
        QStringList texts;
        for (const DiffTextLine& line : lines)
            texts << line.text;
        QString joined = texts.join(u'\n');
        // Joining puts breaks between lines only, so the final one is added back. With no lines at
        // all the input was empty and must stay so. This relies on every non-empty row ending in a
        // line break.
        if (!lines.isEmpty())
            joined += u'\n';
        QCOMPARE(joined, diff);
    }

    void theShownNumber() {
        // A context line has two numbers, 7 and 9, and the old one is shown, padded to three
        // places.
        DiffTextLine context{Kind::Context, QStringLiteral(" a"), 7, 9};
        QCOMPARE(shownLineNumber(context), QStringLiteral("  7"));
        DiffTextLine added{Kind::Added, QStringLiteral("+a"), 0, 1234};
        QCOMPARE(shownLineNumber(added), QStringLiteral("1234"));
        // With neither number set the result is empty, not a padded "0".
        DiffTextLine header{Kind::FileHeader, QStringLiteral("+++ b/a"), 0, 0};
        QCOMPARE(shownLineNumber(header), QString());
    }
};

QTEST_GUILESS_MAIN(DiffTextTest)
#include "test_diff_text.moc"
