/*
 * Follows two texts through the unified diff and on to the rows that are drawn. The diff is
 * checked for its hunks, line numbers, additions and deletions, and for the tokens that mark
 * changed words in paired lines. The drawing side is checked for its spans, hunk headers and
 * padded numbers. Small helpers flatten the hunks and write the line types as a string of ' ', '-'
 * and '+', so that a whole diff can be compared at once.
 */
#include "diff/diff_rows.h"
#include "diff/unified_diff.h"

#include <QTest>

using namespace tandry;
using Type = DiffLine::Type;
using Style = DiffSpan::Style;

namespace {

// Thirty distinct lines, "line 1\n" to "line 30\n", with the given line numbers replaced.
QString numberedLines(std::initializer_list<int> changed = {}) {
    QString text;
    for (int n = 1; n <= 30; ++n) {
        // A replaced line keeps its place, so old and new numbers stay equal through the whole
        // text and the expected ranges are the same on both sides.
        const bool replace = std::find(changed.begin(), changed.end(), n) != changed.end();
        text += replace ? QStringLiteral("changed %1\n").arg(n) : QStringLiteral("line %1\n").arg(n);
    }
    return text;
}

// Hunk boundaries are lost here, so tests that care about them read diff.hunks directly.
QList<DiffLine> allLines(const UnifiedDiff& diff) {
    QList<DiffLine> lines;
    for (const DiffHunk& hunk : diff.hunks)
        lines += hunk.lines;
    return lines;
}

QString typesOf(const QList<DiffLine>& lines) {
    QString out;
    for (const DiffLine& line : lines)
        out += line.type == Type::Normal ? u' ' : line.type == Type::Remove ? u'-' : u'+';
    return out;
}

} // namespace

class UnifiedDiffTest : public QObject {
    Q_OBJECT

private slots:
    // Equal texts still give a hunk, so the view has something to show.
    void identicalTextsAreOneHunkOfContext() {
        const UnifiedDiff diff = calculateUnifiedDiff("one\ntwo\nthree\n", "one\ntwo\nthree\n");
        QCOMPARE(diff.hunks.size(), 1);
        const DiffHunk& hunk = diff.hunks.first();
        QCOMPARE(typesOf(hunk.lines), QString("   "));
        // An unchanged line has both numbers and no tokens; tokens belong to paired changes.
        QCOMPARE(hunk.lines[2], (DiffLine{Type::Normal, "three", 3, 3, std::nullopt}));
        QCOMPARE((QList<int>{hunk.oldStart, hunk.oldLines, hunk.newStart, hunk.newLines}),
                 (QList<int>{1, 3, 1, 3}));
        QCOMPARE(diff.additions + diff.deletions, 0);
        const QList<DiffRow> rows = diffRows(diff);
        QCOMPARE(rows.size(), 3); // no header before the only hunk
        for (const DiffRow& row : rows)
            QCOMPARE(row.mark, QString("   "));
    }

    // Without any line there is not even a context hunk, unlike for equal texts that have lines.
    void emptyTextsHaveNoHunks() {
        const UnifiedDiff diff = calculateUnifiedDiff(QString(), QString());
        QVERIFY(diff.hunks.isEmpty());
        QVERIFY(diffRows(diff).isEmpty());
    }

    // The pieces after a final line break are not lines; a missing final break makes a line differ.
    void lineBreaksBelongToTheirLines_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QStringList>("contents");
        QTest::newRow("two lines each with a break") << "a\nb\n"
                                                     << "a\nc\n"
                                                     << " -+" << QStringList{"a", "b", "c"};
        QTest::newRow("from nothing") << ""
                                      << "x\ny\n"
                                      << "++" << QStringList{"x", "y"};
        QTest::newRow("to nothing") << "x\n"
                                    << ""
                                    << "-" << QStringList{"x"};
        // "b" and "b\n" count as different lines, so one is removed and the other added. The
        // stored content leaves the break out, which is why "b" appears twice.
        QTest::newRow("break added at the end") << "a\nb"
                                                << "a\nb\n"
                                                << " -+" << QStringList{"a", "b", "b"};
    }
    void lineBreaksBelongToTheirLines() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, types);
        QFETCH(QStringList, contents);
        const QList<DiffLine> lines = allLines(calculateUnifiedDiff(oldText, newText));
        QCOMPARE(typesOf(lines), types);
        QStringList seen;
        for (const DiffLine& line : lines)
            seen << line.content;
        QCOMPARE(seen, contents);
    }

    void oneChangedWordIsTheOnlyHighlight() {
        const UnifiedDiff diff =
            calculateUnifiedDiff("    total = compute(alpha, 2);\n", "    total = compute(beta, 2);\n");
        QCOMPARE(diff.additions, 1);
        QCOMPARE(diff.deletions, 1);
        const QList<DiffLine> lines = allLines(diff);
        QCOMPARE(typesOf(lines), QString("-+"));
        // Neighbouring unchanged words are joined into one token, so the line has three tokens and
        // not one per word. The removed line carries only the removed flag, and its partner below
        // only the added one.
        QCOMPARE(*lines[0].tokens, (QList<DiffToken>{{"    total = compute(", false, false},
                                                     {"alpha", false, true},
                                                     {", 2);", false, false}}));
        QCOMPARE(*lines[1].tokens, (QList<DiffToken>{{"    total = compute(", false, false},
                                                     {"beta", true, false},
                                                     {", 2);", false, false}}));
        const QList<DiffRow> rows = diffRows(diff);
        // The first token is split for drawing: its four leading spaces become dots in their own
        // style, and the rest stays plain text.
        QCOMPARE(rows[0].spans, (QList<DiffSpan>{{"····", Style::LeadingDot},
                                                 {"total = compute(", Style::Text},
                                                 {"alpha", Style::InlineRemoved},
                                                 {", 2);", Style::Text}}));
        QCOMPARE(rows[1].spans[2], (DiffSpan{"beta", Style::InlineAdded}));
    }

    // An added line looks back across kept lines for its partner; among equal scores the earliest wins; a
    // line nobody resembles keeps no tokens.
    void pairingReachesEarlierBlocks() {
        // The lines come out as fox, "keep one", fox, "zzzz", "keep two", cat, which is "- -- +".
        // The two fox lines score the same against the cat line, and a kept line and other
        // removals lie between the first of them and the addition.
        const QString oldText = "the quick brown fox jumps\nkeep one\nthe quick brown fox jumps\nzzzz\n"
                                "keep two\n";
        const QString newText = "keep one\nkeep two\nthe quick brown cat jumps\n";
        const QList<DiffLine> lines = allLines(calculateUnifiedDiff(oldText, newText));
        QCOMPARE(typesOf(lines), QString("- -- +"));
        QVERIFY(lines[0].tokens);  // the earliest of two equal candidates
        QVERIFY(!lines[2].tokens); // its twin stays unpaired
        QVERIFY(!lines[3].tokens); // "zzzz" is nearer but scores 0
        // Token 0 is the shared text before the changed word, so the changed word is at index 1.
        QCOMPARE(lines[5].tokens->at(1), (DiffToken{"cat", true, false}));
    }

    void unrelatedLinesDoNotPair() {
        // A removal directly followed by an addition is not enough to pair them; they must also be
        // alike. Neither line then gets tokens, so no word is highlighted.
        const QList<DiffLine> lines = allLines(calculateUnifiedDiff("int main() {}\n", "# readme\n"));
        QCOMPARE(typesOf(lines), QString("-+"));
        QVERIFY(!lines[0].tokens && !lines[1].tokens);
    }

    void changesMergeIntoOneHunkWhenClose_data() {
        QTest::addColumn<int>("second");
        QTest::addColumn<QList<int>>("ranges"); // oldStart, oldLines, newStart, newLines per hunk
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("10 and 19: one hunk, lines 7 to 22")
            << 19 << QList<int>{7, 16, 7, 16} << QStringList{};
        // Here three lines, 14 to 16, lie between the two contexts, and the hunks stay apart with
        // 7 lines each. The first hunk gets no header row, so the list holds just the second
        // one's.
        QTest::newRow("10 and 20: lines 7 to 13, then 17 to 23")
            << 20 << QList<int>{7, 7, 7, 7, 17, 7, 17, 7} << QStringList{"@@ -17,7 +17,7 @@"};
    }
    void changesMergeIntoOneHunkWhenClose() {
        QFETCH(int, second);
        QFETCH(QList<int>, ranges);
        QFETCH(QStringList, headers);
        const UnifiedDiff diff = calculateUnifiedDiff(numberedLines(), numberedLines({10, second}));
        QList<int> seen;
        for (const DiffHunk& hunk : diff.hunks) {
            seen << hunk.oldStart << hunk.oldLines << hunk.newStart << hunk.newLines;
            // One unbroken run of old numbers.
            int expected = hunk.oldStart;
            // Added lines have old number 0 and are passed over. The rest must count up by one
            // from the hunk's start, which shows that the joined hunk really contains the lines
            // between the two changes.
            for (const DiffLine& line : hunk.lines) {
                if (line.oldLineNumber)
                    QCOMPARE(line.oldLineNumber, expected++);
            }
        }
        QCOMPARE(seen, ranges);
        QStringList seenHeaders;
        for (const DiffRow& row : diffRows(diff)) {
            if (row.kind == DiffRow::Kind::Header)
                seenHeaders << row.header;
        }
        QCOMPARE(seenHeaders, headers);
    }

    void changesAtTheEdgesClipTheirContext() {
        const UnifiedDiff diff = calculateUnifiedDiff(numberedLines(), numberedLines({1, 30}));
        QCOMPARE(diff.hunks.size(), 2);
        QCOMPARE(diff.hunks[0].oldStart, 1);
        QCOMPARE(diff.hunks[0].oldLines, 4);
        QCOMPARE(diff.hunks[1].oldStart, 27);
        QCOMPARE(diff.hunks[1].oldLines, 4);
        // A hunk that starts with an added line at the top counts its old start as 1.
        const UnifiedDiff added = calculateUnifiedDiff("b\n", "a\nb\n");
        // The first line of this hunk is the added "a", which has no old number, so the old start
        // cannot simply be copied from it.
        QCOMPARE(added.hunks[0].oldStart, 1);
        QCOMPARE(added.hunks[0].newStart, 1);
    }

    void drawnContent_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<DiffSpan>>("spans");
        QTest::newRow("four leading spaces")
            << "    x" << QList<DiffSpan>{{"····", Style::LeadingDot}, {"x", Style::Text}};
        // Dots stand for leading spaces only; a tab is left in the text as it is.
        QTest::newRow("a leading tab is kept") << "\tx" << QList<DiffSpan>{{"\tx", Style::Text}};
        // The run of leading spaces must begin at the first character, so the tab ends it before
        // it starts.
        QTest::newRow("spaces after a tab are not leading")
            << "\t  x" << QList<DiffSpan>{{"\t  x", Style::Text}};
        QTest::newRow("trailing white space goes")
            << "  x \t " << QList<DiffSpan>{{"··", Style::LeadingDot}, {"x", Style::Text}};
        // Trailing white space is dropped before leading spaces turn into dots, so a line of
        // spaces alone draws nothing.
        QTest::newRow("blank line") << "   " << QList<DiffSpan>{};
    }
    void drawnContent() {
        QFETCH(QString, content);
        QFETCH(QList<DiffSpan>, spans);
        // No tokens are set, so this covers lines without a partner; paired lines follow other
        // rules, tested below.
        QCOMPARE(contentSpans(DiffLine{Type::Normal, content, 1, 1, std::nullopt}), spans);
    }

    void pairedLinesKeepTrailingSpaceAndTabs() {
        // Only the digit differs, so the two lines pair and are drawn from their tokens. The two
        // spaces after ";" then remain, while an unpaired line would lose them.
        const QList<DiffLine> lines = allLines(calculateUnifiedDiff("\tvalue = 1;  \n", "\tvalue = 2;  \n"));
        const QList<DiffSpan> spans = contentSpans(lines[1]);
        QCOMPARE(spans.first().text, QString("\tvalue = "));
        QCOMPARE(spans.last().text, QString(";  "));
    }

    // Three is the least width and not a limit: 1234 is shown in full.
    void numbersArePaddedToThree_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 7 << "  7";
        QTest::newRow("42") << 42 << " 42";
        QTest::newRow("1234") << 1234 << "1234";
    }
    void numbersArePaddedToThree() {
        QFETCH(int, number);
        QFETCH(QString, text);
        // A removed line shows its old number and an added line its new one. The other field is 0
        // in both checks, so reading the wrong one would fail.
        QCOMPARE(paddedLineNumber(DiffLine{Type::Remove, "x", number, 0, std::nullopt}), text);
        QCOMPARE(paddedLineNumber(DiffLine{Type::Add, "x", 0, number, std::nullopt}), text);
    }
};

QTEST_GUILESS_MAIN(UnifiedDiffTest)
#include "test_unified_diff.moc"
