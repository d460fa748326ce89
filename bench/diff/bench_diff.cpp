// calculateUnifiedDiff against GNU `diff -u` on the same two files in the same run. `ratio_to_gnu_diff`: our
// wall time per diff over GNU diff's work, which is its whole process (read both files, diff, write the
// output to /dev/null) less the start of a diff process that compares two empty files. Goals: at most 3 for
// 1 % of 10,000 lines changed, and for a 20,000-line file changed on every line.

#include "diff/similarity.h"
#include "diff/unified_diff.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

using namespace tandry;

namespace {

// Code-like lines: indentation, a few identifiers and numbers, all distinct enough to look like a source
// file.
QString codeLine(QRandomGenerator& random, int n) {
    static const char* words[] = {"value",  "count", "index", "result", "buffer", "item", "total", "name",
                                  "offset", "size",  "left",  "right",  "node",   "list", "entry", "state"};
    const int indent = int(random.bounded(4)) * 4;
    QString line(indent, u' ');
    line += QStringLiteral("%1 = %2(%3, %4) + %5;  // step %6")
                .arg(QLatin1String(words[random.bounded(16)]), QLatin1String(words[random.bounded(16)]),
                     QLatin1String(words[random.bounded(16)]))
                .arg(random.bounded(1000))
                .arg(random.bounded(100))
                .arg(n);
    return line;
}

struct Pair {
    QString oldText, newText;
};

// `lines` lines; every line at a multiple of `every` has one word changed.
Pair makePair(int lines, int every) {
    QRandomGenerator random(42);
    Pair pair;
    for (int n = 0; n < lines; ++n) {
        const QString line = codeLine(random, n);
        pair.oldText += line + u'\n';
        if (n % every == every / 2) {
            QString changed = line;
            changed.replace(QLatin1String(" = "), QLatin1String(" = changed_"));
            pair.newText += changed + u'\n';
        } else {
            pair.newText += line + u'\n';
        }
    }
    return pair;
}

// Lines drawn from a handful of texts in two different orders: most lines match many others, the costliest
// input for the line search.
Pair fewDistinctLines(int lines) {
    static const char* texts[] = {"}", "", "{", "    return;", "    x += 1;"};
    QRandomGenerator random(7);
    Pair pair;
    for (int n = 0; n < lines; ++n) {
        pair.oldText += QLatin1String(texts[random.bounded(5)]) + u'\n';
        pair.newText += QLatin1String(texts[random.bounded(5)]) + u'\n';
    }
    return pair;
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

double gnuDiffSeconds(const QString& diff, const QString& a, const QString& b) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    process.start(diff, {QStringLiteral("-u"), a, b});
    process.waitForFinished(-1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void againstGnuDiff(benchmark::State& state, const Pair& pair) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("old.txt"));
    const QString b = dir.filePath(QStringLiteral("new.txt"));
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    writeFile(a, pair.oldText);
    writeFile(b, pair.newText);
    writeFile(empty, QString());
    const QString diff = QStandardPaths::findExecutable(QStringLiteral("diff"));
    if (diff.isEmpty()) {
        state.SkipWithError("GNU diff is not installed");
        return;
    }
    double ours = 0, theirs = 0, starts = 0;
    int additions = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const UnifiedDiff result = calculateUnifiedDiff(pair.oldText, pair.newText);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        additions = result.additions;
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        theirs += gnuDiffSeconds(diff, a, b);
        starts += gnuDiffSeconds(diff, empty, empty);
        state.ResumeTiming();
    }
    state.counters["ratio_to_gnu_diff"] = ours / std::max(theirs - starts, 1e-6);
    state.counters["gnu_diff_ms"] = 1000 * (theirs - starts) / double(state.iterations());
    state.counters["changed_lines"] = additions;
}

void BM_UnifiedDiffAgainstGnuDiff(benchmark::State& state) {
    againstGnuDiff(state, makePair(10000, int(state.range(0)))); // 100: 1 % of the lines differ
}
BENCHMARK(BM_UnifiedDiffAgainstGnuDiff)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A file rewritten throughout (every line changed). Lines: range(0).
void BM_RewrittenFileAgainstGnuDiff(benchmark::State& state) {
    againstGnuDiff(state, makePair(int(state.range(0)), 1));
}
BENCHMARK(BM_RewrittenFileAgainstGnuDiff)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The costliest input for the line search, cut short by its cost limit as GNU diff cuts its own. Lines:
// range(0).
void BM_FewDistinctLinesAgainstGnuDiff(benchmark::State& state) {
    againstGnuDiff(state, fewDistinctLines(int(state.range(0))));
}
BENCHMARK(BM_FewDistinctLinesAgainstGnuDiff)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// Long lines (just under the similarity bound) all replaced by unrelated ones: every pair scored costs the
// product of the lengths, so the pairing, not the line search, sets the time. Lines: range(0).
void BM_LongLinesRewrittenAgainstGnuDiff(benchmark::State& state) {
    QRandomGenerator random(11);
    auto text = [&random](int lines) {
        QString out;
        for (int n = 0; n < lines; ++n) {
            for (int c = 0; c < kMaxSimilarityLineLength - 1; ++c)
                out += QChar(u'a' + random.bounded(26));
            out += u'\n';
        }
        return out;
    };
    const QString oldText = text(int(state.range(0)));
    againstGnuDiff(state, Pair{oldText, text(int(state.range(0)))});
}
BENCHMARK(BM_LongLinesRewrittenAgainstGnuDiff)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
