// The diff view of a new file (every line added), made in a shown window, against the same view over a
// 200-line file made in the same iteration. BM_DiffViewFirstFrame/<lines>: time until a frame draws its rows;
// ratio_to_200_lines (goal: at most 5), cpu_ratio, big_ms, small_ms, rss_growth_mb; diff_ms is the diff
// alone (calculateUnifiedDiff) for comparison.
// Run it optimised (the bench preset); QT_QPA_PLATFORM defaults to offscreen.
#include "../support/first_frame.h"

#include "diff/unified_diff.h"

#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)

namespace {

const QByteArray kView = "import QtQuick\nimport Tandry.Diff\nDiffView {}\n";

bench::FrameStage& stage() {
    static bench::FrameStage s("bench_diff_view");
    return s;
}

bool rowsDrawn(QQuickItem* item) {
    return bench::drawsItemNamed(item, QStringLiteral("diffLine"));
}

void BM_DiffViewFirstFrame(benchmark::State& state) {
    const QString big = bench::codeLines(int(state.range(0)));
    const QString small = bench::codeLines(200);
    stage().show(kView, {{"newText", small}}, 800, rowsDrawn);
    for (auto _ : state) {
        const bench::FrameCost smallCost = stage().show(kView, {{"newText", small}}, 800, rowsDrawn);
        stage().clear();
        const double before = bench::residentMegabytes();
        const bench::FrameCost bigCost = stage().show(kView, {{"newText", big}}, 800, rowsDrawn);
        const double rss = bench::residentMegabytes() - before;
        stage().clear();
        QElapsedTimer diffTimer;
        diffTimer.start();
        benchmark::DoNotOptimize(tandry::calculateUnifiedDiff(QString(), big).additions);
        state.SetIterationTime(bigCost.wallMs / 1000);
        state.counters["ratio_to_200_lines"] = bigCost.wallMs / smallCost.wallMs;
        state.counters["cpu_ratio"] = bigCost.cpuMs / smallCost.cpuMs;
        state.counters["big_ms"] = bigCost.wallMs;
        state.counters["small_ms"] = smallCost.wallMs;
        state.counters["diff_ms"] = double(diffTimer.nsecsElapsed()) / 1e6;
        state.counters["rss_growth_mb"] = rss;
    }
}
BENCHMARK(BM_DiffViewFirstFrame)->Arg(20'000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
