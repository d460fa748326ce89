#include "diff/diff_job.h"
#include "diff/edit_script.h"
#include "diff/line_pairing.h"
#include "diff/unified_diff.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace tandry;
using Type = DiffLine::Type;

namespace {

// Rebuilds both sequences from a script, or fails.
void checkScript(const std::vector<int>& a, const std::vector<int>& b, const std::vector<EditRun>& script) {
    std::vector<int> rebuiltA, rebuiltB;
    std::size_t i = 0, j = 0;
    for (const EditRun& run : script) {
        QVERIFY(run.count > 0);
        for (int n = 0; n < run.count; ++n) {
            if (run.op == EditRun::Op::Equal) {
                QVERIFY(i < a.size() && j < b.size());
                QCOMPARE(a[i], b[j]);
                rebuiltA.push_back(a[i++]);
                rebuiltB.push_back(b[j++]);
            } else if (run.op == EditRun::Op::Remove) {
                QVERIFY(i < a.size());
                rebuiltA.push_back(a[i++]);
            } else {
                QVERIFY(j < b.size());
                rebuiltB.push_back(b[j++]);
            }
        }
    }
    QVERIFY(rebuiltA == a);
    QVERIFY(rebuiltB == b);
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Applies the hunks to the old text's lines as a patch would: lines outside the hunks are copied, kept and
// removed lines must match the old text at their numbers, added lines land at their new numbers.
QStringList applied(const QString& oldText, const UnifiedDiff& diff) {
    const QStringList old = linesOf(oldText);
    QStringList out;
    qsizetype next = 0; // the next old line not yet accounted for
    auto copyUntilNew = [&](int newNumber) {
        while (out.size() < newNumber - 1 && next < old.size())
            out << old[next++];
    };
    for (const DiffHunk& hunk : diff.hunks) {
        for (const DiffLine& line : hunk.lines) {
            if (line.type == Type::Add) {
                copyUntilNew(line.newLineNumber);
                out << line.content;
                continue;
            }
            while (next < line.oldLineNumber - 1)
                out << old[next++];
            if (next >= old.size() || old[next] != line.content)
                return {QStringLiteral("old line %1 does not match").arg(line.oldLineNumber)};
            ++next;
            if (line.type == Type::Normal)
                out << line.content;
        }
    }
    while (next < old.size())
        out << old[next++];
    return out;
}

QString codeLine(QRandomGenerator& random, int n) {
    static const char* words[] = {"value", "count", "index", "result", "buffer", "item", "total", "name"};
    return QStringLiteral("%1%2 = %3(%4, %5);  // step %6")
        .arg(QString(int(random.bounded(4)) * 4, u' '), QLatin1String(words[random.bounded(8)]),
             QLatin1String(words[random.bounded(8)]), QLatin1String(words[random.bounded(8)]))
        .arg(random.bounded(1000))
        .arg(n);
}

// Every line with one word changed.
std::pair<QString, QString> rewrite(int lines) {
    QRandomGenerator random(5);
    QString oldText, newText;
    for (int n = 0; n < lines; ++n) {
        const QString line = codeLine(random, n);
        oldText += line + u'\n';
        newText += QString(line).replace(QLatin1String(" = "), QLatin1String(" = changed_")) + u'\n';
    }
    return {oldText, newText};
}

// Lines drawn from a handful of texts: most lines match many others, the costliest input for the search.
QString fewDistinctLines(int lines, quint32 seed) {
    static const char* texts[] = {"}", "", "{", "    return;", "    x += 1;"};
    QRandomGenerator random(seed);
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QLatin1String(texts[random.bounded(5)]) + u'\n';
    return text;
}

} // namespace

class LargeDiffsTest : public QObject {
    Q_OBJECT

private slots:
    // A search cut short by a tiny cost limit, or stopped before it starts, still turns one sequence into the
    // other.
    void limitedScriptsStayValid() {
        QRandomGenerator random(3);
        const std::atomic_bool stopped(true);
        for (int round = 0; round < 600; ++round) {
            std::vector<int> a(random.bounded(40)), b(random.bounded(40));
            for (int& x : a)
                x = int(random.bounded(5));
            for (int& x : b)
                x = int(random.bounded(5));
            const int limit = 1 + round % 3;
            checkScript(a, b, shortestEditScript(a, b, {nullptr, limit}));
            checkScript(a, b, shortestEditScript(a, b, {&stopped, 0}));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Large inputs, the worst ones for the search and for the pairing among them: the diff applied to the old
    // text gives the new one, and every changed line is counted.
    void largeDiffsApplyToTheNewText_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        const auto [oldRewrite, newRewrite] = rewrite(20000);
        QTest::newRow("20,000 lines, every one changed") << oldRewrite << newRewrite;
        QTest::newRow("few distinct lines, reordered")
            << fewDistinctLines(12000, 1) << fewDistinctLines(12000, 2);
        QString unrelated;
        for (int n = 0; n < 3000; ++n)
            unrelated += QStringLiteral("other text %1 here\n").arg(n * 7919 % 3001);
        QTest::newRow("replaced by unrelated lines") << rewrite(3000).first << unrelated;
        QString shifted = oldRewrite;
        shifted.insert(0, QStringLiteral("a new first line\n"));
        shifted.remove(shifted.indexOf(u'\n', shifted.size() / 2) + 1, 40);
        QTest::newRow("a line added, a piece cut") << oldRewrite << shifted;
        QTest::newRow("from nothing") << QString() << rewrite(500).second;
        QTest::newRow("to nothing") << rewrite(500).first << QString();
    }
    void largeDiffsApplyToTheNewText() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        const UnifiedDiff diff = calculateUnifiedDiff(oldText, newText, 3);
        QVERIFY(!diff.cancelled);
        QCOMPARE(applied(oldText, diff), linesOf(newText));
        int added = 0, removed = 0;
        for (const DiffHunk& hunk : diff.hunks) {
            for (const DiffLine& line : hunk.lines) {
                added += line.type == Type::Add;
                removed += line.type == Type::Remove;
            }
        }
        QCOMPARE(added, diff.additions);
        QCOMPARE(removed, diff.deletions);
    }

    // A rewrite too large to pair exhaustively still shows each line against its old version, changed word
    // highlighted, at a few comparisons per line instead of one per earlier removed line.
    void largeRewritesPairLinesInPlace() {
        const auto [oldText, newText] = rewrite(20000);
        const UnifiedDiff diff = calculateUnifiedDiff(oldText, newText);
        QCOMPARE(diff.hunks.size(), 1);
        const QList<DiffLine>& lines = diff.hunks.first().lines;
        QCOMPARE(lines.size(), 40000);
        for (int n = 0; n < 20000; n += 997) {
            const DiffLine& added = lines[20000 + n];
            QVERIFY(added.tokens && lines[n].tokens);
            QCOMPARE(added.newLineNumber, n + 1);
            int highlighted = 0;
            for (const DiffToken& token : *added.tokens) {
                if (token.added) {
                    QVERIFY(token.value.startsWith("changed_"));
                    ++highlighted;
                }
            }
            QCOMPARE(highlighted, 1);
        }

        LinePairer pairer(true);
        const QStringList oldLines = linesOf(oldText), newLines = linesOf(newText);
        for (const QString& line : oldLines)
            pairer.addRemoved(line);
        for (int n = 0; n < 5000; ++n)
            QCOMPARE(pairer.pairAdded(newLines[n], n), n);
        QVERIFY2(pairer.comparisons() <= 5000 * 9, qPrintable(QString::number(pairer.comparisons())));
    }

    // Scoring a pair costs the product of the lines' lengths: a hundred long lines replaced by a hundred
    // others took nearly a minute paired exhaustively. Long lines count by their characters; lines too long
    // to be scored count only as comparisons.
    void pairingCostCountsCharacters_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("100 long lines") << 100 << kMaxSimilarityLineLength - 1 << true;
        QTest::newRow("100 lines past the scoring bound") << 100 << kMaxSimilarityLineLength + 1 << false;
        QTest::newRow("400 lines of 60") << 400 << 60 << false;
        QTest::newRow("600 lines of 60") << 600 << 60 << true;
    }
    void pairingCostCountsCharacters() {
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(bool, bounded);
        LinePairer::Cost cost;
        for (int n = 0; n < lines; ++n)
            cost.removed(length);
        for (int n = 0; n < lines; ++n)
            cost.added(length);
        QCOMPARE(cost.tooCostly(), bounded);
        QCOMPARE(cost.removedCount(), lines);
    }

    // Bounded, a long line is scored against few others: each score costs the product of the lengths.
    void longLinesAreScoredAgainstFewOthers() {
        QRandomGenerator random(5);
        auto line = [&random](int length) {
            QString text;
            for (int n = 0; n < length; ++n)
                text += QChar(u'a' + random.bounded(26));
            return text;
        };
        for (const auto& [length, most] : {std::pair{60, 5}, std::pair{kMaxSimilarityLineLength, 1}}) {
            LinePairer pairer(true);
            for (int n = 0; n < 10; ++n)
                pairer.addRemoved(line(length));
            pairer.pairAdded(line(length), 5);
            QVERIFY2(pairer.comparisons() <= most, qPrintable(QString::number(pairer.comparisons())));
        }
    }

    // ... and such a diff still pairs each changed long line with its old version.
    void longLinesPairInPlace() {
        QString oldText, newText;
        for (int n = 0; n < 100; ++n) {
            const QString line = QStringLiteral("%1 ").arg(n).repeated(400).left(1990);
            oldText += line + QStringLiteral(" old\n");
            newText += line + QStringLiteral(" new\n");
        }
        const UnifiedDiff diff = calculateUnifiedDiff(oldText, newText);
        QCOMPARE(diff.additions, 100);
        const QList<DiffLine>& lines = diff.hunks.first().lines;
        for (int n = 0; n < 100; n += 9) {
            QVERIFY(lines[n].tokens && lines[100 + n].tokens);
            QCOMPARE(lines[100 + n].newLineNumber, n + 1);
            QVERIFY(lines[100 + n].content.startsWith(QStringLiteral("%1 ").arg(n)));
        }
    }

    // Small diffs keep the exhaustive pairing: a line finds its partner far back.
    void smallDiffsPairExhaustively() {
        LinePairer pairer(false);
        pairer.addRemoved("the quick brown fox jumps");
        for (int n = 0; n < 100; ++n)
            pairer.addRemoved(QStringLiteral("filler %1").arg(n));
        QCOMPARE(pairer.pairAdded("the quick brown cat jumps", 100), 0);
        QCOMPARE(pairer.pairAdded("the quick brown cat jumps", 100), -1); // taken already
    }

    void aStoppedDiffIsMarkedAndEmpty() {
        const auto [oldText, newText] = rewrite(2000);
        const std::atomic_bool stop(true);
        const UnifiedDiff diff = calculateUnifiedDiff(oldText, newText, 3, &stop);
        QVERIFY(diff.cancelled);
        QVERIFY(diff.hunks.isEmpty());
    }

    // Destroying the job (its view closed) stops the running diff; nothing is delivered.
    void destroyingTheJobStopsTheDiff() {
        std::atomic_bool sawStop(false), started(false);
        auto spin = [&](const QString&, const QString&, int, const std::atomic_bool* stop) {
            started = true;
            QElapsedTimer limit;
            limit.start();
            while (!stop->load() && limit.elapsed() < 20000)
                QThread::msleep(1);
            sawStop = stop->load();
            return UnifiedDiff{};
        };
        auto job = std::make_unique<DiffJob>(nullptr, spin);
        QSignalSpy delivered(job.get(), &DiffJob::finished);
        job->start("a\n", "b\n", 3);
        QTRY_VERIFY(started);
        job.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(sawStop);
        QCOMPARE(delivered.count(), 0);
    }

    // A newer input stops the older diff; only the newest result arrives.
    void aNewerInputReplacesTheRunningDiff() {
        std::atomic_int stops(0);
        auto compute = [&](const QString& a, const QString& b, int context, const std::atomic_bool* stop) {
            if (a == "slow\n") {
                QElapsedTimer limit;
                limit.start();
                while (!stop->load() && limit.elapsed() < 20000)
                    QThread::msleep(1);
                stops += stop->load() ? 1 : 0;
            }
            return calculateUnifiedDiff(a, b, context, stop);
        };
        DiffJob job(nullptr, compute);
        QSignalSpy delivered(&job, &DiffJob::finished);
        job.start("slow\n", "x\n", 3);
        job.start("one\n", "two\n", 3);
        QTRY_COMPARE(delivered.count(), 1);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCOMPARE(stops.load(), 1);
        QCOMPARE(delivered.count(), 1);
        const UnifiedDiff diff = delivered.first().first().value<UnifiedDiff>();
        QCOMPARE(diff.hunks.first().lines.first().content, QString("one"));
        QVERIFY(!job.running());
    }
};

QTEST_GUILESS_MAIN(LargeDiffsTest)
#include "test_large_diffs.moc"
