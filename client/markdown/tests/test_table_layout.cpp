/*
 * Checks the arithmetic of the table layout functions with small tables whose widths can be worked
 * out by hand. A column's width comes from text length in characters, so the tests need no font
 * metrics. The cases build on each other: first which columns remain, then the preferred and
 * minimum width of one column, then how a whole table picks between those widths for the room it
 * is given.
 */
#include "markdown/table_layout.h"

#include <QTest>

using namespace tandry::markdown;

class TestTableLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyTrailingColumnsAreDropped_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("columns");
        // The blank cell " " counts as empty, and the second row has only two cells, so rows of
        // unequal length must be handled.
        QTest::newRow("last column empty everywhere")
            << QStringList{"a", "b", ""} << QList<QStringList>{{"1", "2", " "}, {"3", "4"}} << 2;
        QTest::newRow("two empty columns")
            << QStringList{"a", "", ""} << QList<QStringList>{{"1", "", ""}} << 1;
        QTest::newRow("a filled cell keeps the column")
            << QStringList{"a", ""} << QList<QStringList>{{"1", "x"}} << 2;
        // A table that is empty throughout still keeps its first column, so the count never
        // reaches 0.
        QTest::newRow("one column always stays") << QStringList{""} << QList<QStringList>{{""}} << 1;
    }
    void emptyTrailingColumnsAreDropped() {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, columns);
        dropEmptyTrailingColumns(headers, rows);
        QCOMPARE(headers.size(), columns);
        // Rows may be shorter than the header, so only the upper bound is checked.
        for (const QStringList& row : rows)
            QVERIFY(row.size() <= columns);
    }

    void columnWidthRules() {
        const QStringList headers{"Name", "A rather long description header"};
        const QList<QStringList> rows{{"x", "short"}, {"supercalifragilistic", "two words"}};
        // preferred: min(max(9 * longest + 24, 56), 240)
        QCOMPARE(preferredColumnWidth(headers, rows, 0), 9.0 * 20 + 24);
        // The header has 32 characters: 9 * 32 + 24 = 312, cut to 240.
        QCOMPARE(preferredColumnWidth(headers, rows, 1), 240.0);
        QCOMPARE(preferredColumnWidth({"a"}, {}, 0), 56.0);
        // minimum: min(max(ceil(max(10.5 * header word, 9 * cell word) + 26), 72), preferred)
        QCOMPARE(minimumColumnWidth(headers, rows, 0),
                 204.0); // 9 * 20 + 26 = 206, capped by the preferred width
        // The longest header word is "description" with 11 letters: 115.5 + 26 = 141.5, rounded up
        // to 142.
        QCOMPARE(minimumColumnWidth(headers, rows, 1), std::ceil(10.5 * 11 + 26));
        // The floor of 72 would apply, but the minimum may not exceed the preferred width, which
        // is 56 here.
        QCOMPARE(minimumColumnWidth({"a"}, {}, 0), 56.0);
    }

    void shortTwoColumnTableUsesPreferredWidths() {
        const ColumnWidths w = tableColumnWidths({"Key", "Value"}, {{"a", "b"}}, 600);
        // "Key" gives 51, raised to 56, and "Value" gives 9 * 5 + 24 = 69. The rest of the 600
        // stays unused.
        QCOMPARE(w.widths, (QList<double>{56, 69}));
        QVERIFY(!w.scrolls);
    }

    void squeezedTableSharesTheSpareWidth() {
        // Both columns prefer 240 but have only short words: the minimum widths fit in 300, the preferred do
        // not.
        const QStringList headers{"Description", "Notes"};
        const QList<QStringList> rows{
            {QStringLiteral("xxxx ").repeated(8), "a b c d e f g h i j k l m n o p q r s t u"}};
        const double min0 = minimumColumnWidth(headers, rows, 0);
        const double min1 = minimumColumnWidth(headers, rows, 1);
        const ColumnWidths w = tableColumnWidths(headers, rows, 300);
        // The minimums are 142 and 79, which leaves 79 to share in proportion to what each column
        // lacks, 98 and 161. That adds 29 and 49 after rounding down, so the widths are 171 and
        // 128 and the total is 299.
        const double spare = 300 - min0 - min1;
        const double want0 = 240 - min0, want1 = 240 - min1;
        QCOMPARE(w.widths[0], min0 + std::floor(spare * want0 / (want0 + want1)));
        QCOMPARE(w.widths[1], min1 + std::floor(spare * want1 / (want0 + want1)));
        QVERIFY(w.total <= 300);
        QVERIFY(!w.scrolls);
    }

    void tooNarrowForTheMinimumScrollsAtPreferredWidths() {
        const ColumnWidths w =
            tableColumnWidths({"Description", "Notes"}, {{"a long cell text", "another long one"}}, 100);
        // Both cells have 16 characters, so each column is 168 wide. The minimums, 142 and 89,
        // already exceed 100.
        QCOMPARE(w.widths, (QList<double>{9.0 * 16 + 24, 9.0 * 16 + 24}));
        QVERIFY(w.scrolls);
    }
};

QTEST_APPLESS_MAIN(TestTableLayout)
#include "test_table_layout.moc"
