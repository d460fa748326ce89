/*
 * Tests the line-level edit script, the line similarity score and the word tokenizer, largely by
 * comparing them with slow but simple reference versions written here. Scripts are replayed on
 * random sequences and their kept elements are counted against a full longest-common-subsequence
 * table. The fast similarity is held against a direct search over substrings, and both are held
 * against values worked out by hand. The random generators have fixed seeds, so a failing round
 * comes back on the next run.
 */
#include "diff/edit_script.h"
#include "diff/similarity.h"
#include "diff/word_diff.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tandry;

namespace {

// table[i][j] is the longest common subsequence length of a[i..] and b[j..]. The extra last row
// and column stay 0 for the empty tails, and filling from the end means the three neighbours read
// are already final. For {1,2,3} and {2,3} the answer in table[0][0] is 2.
int lcsLength(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<std::vector<int>> table(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
    // without wrapping, and an empty sequence skips the loop.
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    return table[0][0];
}

// The common-run score exactly as worded: substrings of a, longest first, left to right, kept when b holds
// them and no kept one contains them.
double literalSimilarity(const QString& a, const QString& b) {
    if (a == b)
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const qsizetype longer = std::max(a.size(), b.size());
    const qsizetype shorter = std::min(a.size(), b.size());
    int same = 0;
    for (qsizetype i = 0; i < shorter; ++i)
        same += a[i] == b[i];
    QStringList kept;
    int total = 0;
    // Starting at the shorter length loses nothing, as no longer substring of one text fits in the
    // other. Going downwards means a long run is kept before its own pieces are looked at.
    for (qsizetype length = shorter; length >= 3; --length) {
        for (qsizetype i = 0; i + length <= a.size(); ++i) {
            const QString part = a.mid(i, length);
            if (!b.contains(part))
                continue;
            // Containment is judged by text, not by position: a second "abc" elsewhere in a is
            // dropped once "abcd" is kept.
            bool inside = false;
            for (const QString& k : kept)
                inside = inside || k.contains(part);
            if (!inside) {
                kept.append(part);
                total += int(length);
            }
        }
    }
    return (double(same) / double(longer) + double(total) / double(longer)) / 2;
}

// The length can be anything from 0 to maxLength inclusive, since bounded() excludes its upper
// limit; empty texts are therefore among the cases.
QString randomText(QRandomGenerator& random, int maxLength, const char* alphabet) {
    const int length = int(random.bounded(maxLength + 1));
    const int size = int(strlen(alphabet));
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[random.bounded(size)]);
    return text;
}

} // namespace

class EditScriptTest : public QObject {
    Q_OBJECT

private slots:
    // The script rebuilds both sequences and is as short as the longest common subsequence allows.
    void scriptsAreValidAndShortest() {
        QRandomGenerator random(7);
        for (int round = 0; round < 400; ++round) {
            // Up to 29 elements drawn from four values give many repeats, and so many equally
            // short scripts. The test accepts any of them, as it checks the length and not the
            // exact choice.
            std::vector<int> a(random.bounded(30)), b(random.bounded(30));
            for (int& x : a)
                x = int(random.bounded(4));
            for (int& x : b)
                x = int(random.bounded(4));
            std::vector<int> rebuiltA, rebuiltB;
            int kept = 0;
            std::size_t i = 0, j = 0;
            // True only while the run just before was an addition. An equal run clears it, so the
            // rule that removals come before additions applies within one changed stretch and not
            // across the script.
            bool addSeen = false;
            for (const EditRun& run : shortestEditScript(a, b)) {
                QVERIFY(run.count > 0);
                for (int n = 0; n < run.count; ++n) {
                    if (run.op == EditRun::Op::Equal) {
                        QCOMPARE(a[i], b[j]);
                        rebuiltA.push_back(a[i++]);
                        rebuiltB.push_back(b[j++]);
                        ++kept;
                    } else if (run.op == EditRun::Op::Remove) {
                        QVERIFY2(!addSeen, "a removal after an addition in the same stretch");
                        rebuiltA.push_back(a[i++]);
                    } else {
                        rebuiltB.push_back(b[j++]);
                    }
                }
                addSeen = run.op == EditRun::Op::Add;
            }
            // Comparing whole sequences also catches a script that ends early and leaves elements
            // of a or b unused.
            QCOMPARE(rebuiltA, a);
            QCOMPARE(rebuiltB, b);
            // The removals number a.size() - kept and the additions b.size() - kept, so the script
            // is shortest exactly when kept is as large as possible.
            QCOMPARE(kept, lcsLength(a, b));
        }
    }

    void similarityMatchesTheWordedRule_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("equal") << "same"
                               << "same" << 1.0;
        QTest::newRow("one empty") << ""
                                   << "text" << 0.0;
        // Two of three characters agree in place and no run reaches 3, so the score is (2/3 + 0) /
        // 2 = 1/3.
        QTest::newRow("too short for runs") << "abc"
                                            << "abd" << 1.0 / 3;
        // "abcd" is kept; the later "abc" and "bcd" sit inside it, even the second "abc" elsewhere in a.
        QTest::newRow("kept run contains later ones") << "abcdabc"
                                                      << "abcd" << 4.0 / 7;
        // Six of seven characters agree in place, and the runs "abc" and "def" cover six of seven
        // as well.
        QTest::newRow("two separate runs") << "abcXdef"
                                           << "abc-def" << (6.0 / 7 + 6.0 / 7) / 2;
    }
    void similarityMatchesTheWordedRule() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, expected);
        // qFuzzyCompare is relative and does not work against 0, which is an expected value here,
        // so both sides are shifted by 1.
        QVERIFY(qFuzzyCompare(1 + lineSimilarity(a, b), 1 + expected));
        // The reference is checked against the same hand-worked values, since the random test
        // below relies on it.
        QVERIFY(qFuzzyCompare(1 + literalSimilarity(a, b), 1 + expected));
    }

    // The fast score equals the literal one on many small random pairs, repeats and overlaps included.
    void fastSimilarityEqualsTheLiteralOne() {
        QRandomGenerator random(11);
        for (int round = 0; round < 3000; ++round) {
            const QString a = randomText(random, 14, "abc ");
            const QString b = randomText(random, 14, "abc ");
            // The two-argument form does not skip the run search. Passing false further down does
            // skip it, and the score may not change for a pair the sketch rules out.
            const double fast = lineSimilarity(a, b);
            const double literal = literalSimilarity(a, b);
            QVERIFY2(qFuzzyCompare(1 + fast, 1 + literal),
                     qPrintable(QStringLiteral("'%1' '%2': %3 vs %4").arg(a, b).arg(fast).arg(literal)));
            // The sketch never rules out a pair that shares a run.
            if (!TrigramSketch(a).mayShareRunWith(TrigramSketch(b)))
                QCOMPARE(lineSimilarity(a, b, false), fast);
        }
    }

    void wordsKeepWhiteSpaceAndJoinBack() {
        const QString text = QStringLiteral("\tif (naïve_x >= 10) {  return \"ok\"; }");
        const QStringList tokens = tokenizeWords(text);
        QCOMPARE(tokens.join(QString()), text);
        // "naïve_x" stays one token: neither the non-ASCII letter nor the underscore splits a
        // word.
        QCOMPARE(tokens.mid(0, 6), (QStringList{"\t", "if", " ", "(", "naïve_x", " "}));
        QVERIFY(tokens.contains(">="));
        // The two spaces after "{" form a single token.
        QVERIFY(tokens.contains("  "));
    }
};

QTEST_GUILESS_MAIN(EditScriptTest)
#include "test_edit_script.moc"
