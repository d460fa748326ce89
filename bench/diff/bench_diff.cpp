// calculateUnifiedDiff on two 10,000-line files that differ in a share of their lines, against GNU `diff -u`
// on the same two files in the same run. `ratio_to_gnu_diff`: our wall time per diff over GNU diff's (a whole
// process: start, read both files, diff, write the output to /dev/null). Goal: at most 3 at 1 %.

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

void BM_UnifiedDiffAgainstGnuDiff(benchmark::State& state) {
    const int every = int(state.range(0)); // 100: 1 % of the lines differ
    const Pair pair = makePair(10000, every);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("old.txt"));
    const QString b = dir.filePath(QStringLiteral("new.txt"));
    writeFile(a, pair.oldText);
    writeFile(b, pair.newText);
    const QString diff = QStandardPaths::findExecutable(QStringLiteral("diff"));
    if (diff.isEmpty()) {
        state.SkipWithError("GNU diff is not installed");
        return;
    }
    double ours = 0, theirs = 0;
    int additions = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const UnifiedDiff result = calculateUnifiedDiff(pair.oldText, pair.newText);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        additions = result.additions;
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        theirs += gnuDiffSeconds(diff, a, b);
        state.ResumeTiming();
    }
    state.counters["ratio_to_gnu_diff"] = ours / theirs;
    state.counters["changed_lines"] = additions;
}
BENCHMARK(BM_UnifiedDiffAgainstGnuDiff)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A file rewritten throughout (every line changed): each added line is scored against every removed line
// still unpaired, so the cost grows with the square of the line count. Lines: range(0).
void BM_RewrittenFile(benchmark::State& state) {
    const Pair pair = makePair(int(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateUnifiedDiff(pair.oldText, pair.newText));
}
BENCHMARK(BM_RewrittenFile)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
