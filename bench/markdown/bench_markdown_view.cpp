// The markdown view over a long reply, made in a shown window, against the same view over about 10 KB made in
// the same iteration:
// - BM_MarkdownViewFirstFrame/<bytes>: time to the first frame; ratio_to_10kb (goal: at most 5 up to 5 MB),
//   cpu_ratio_to_10kb, big_ms, small_ms, rss_growth_mb;
// - BM_MarkdownGiantBlockFirstFrame/<kind>/<bytes>: the same for a reply that is one block: a line of text
//   (0), a code block with a language (1), one without (2); ratio_to_10kb (goal: at most 5), as above;
// - BM_MarkdownStreamedAddition/<bytes>: a line appended to a shown reply, time to the frame that draws it;
//   ratio_to_10kb against the same addition to a 10 KB reply.
// Run it optimised (the bench preset); QT_QPA_PLATFORM defaults to offscreen.
#include "../support/first_frame.h"

#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)

namespace {

const QByteArray kView = "import QtQuick\nimport Tandry.Markdown\nMarkdownView {}\n";
constexpr qsizetype kSmall = 10 * 1024;

bench::FrameStage& stage() {
    static bench::FrameStage s("bench_markdown_view");
    return s;
}

// Each iteration makes the 10 KB reply and then `big`, and reports the big one's first frame against it.
void firstFrameAgainst10kb(benchmark::State& state, const QString& big) {
    const QString small = bench::mixedReply(kSmall);
    stage().show(kView, {{"markdown", small}});
    for (auto _ : state) {
        const bench::FrameCost smallCost = stage().show(kView, {{"markdown", small}});
        stage().clear();
        const double before = bench::residentMegabytes();
        const bench::FrameCost bigCost = stage().show(kView, {{"markdown", big}});
        const double rss = bench::residentMegabytes() - before;
        stage().clear();
        state.SetIterationTime(bigCost.wallMs / 1000);
        state.counters["ratio_to_10kb"] = bigCost.wallMs / smallCost.wallMs;
        state.counters["cpu_ratio_to_10kb"] = bigCost.cpuMs / smallCost.cpuMs;
        state.counters["big_ms"] = bigCost.wallMs;
        state.counters["small_ms"] = smallCost.wallMs;
        state.counters["rss_growth_mb"] = rss;
    }
}

void BM_MarkdownViewFirstFrame(benchmark::State& state) {
    firstFrameAgainst10kb(state, bench::mixedReply(state.range(0)));
}
BENCHMARK(BM_MarkdownViewFirstFrame)
    ->Arg(1024 * 1024)
    ->Arg(5 * 1024 * 1024)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// A reply of about `bytes` characters that is a single block.
QString giantBlock(int kind, qsizetype bytes) {
    QString text = kind == 0 ? QString() : kind == 1 ? QStringLiteral("```ts\n") : QStringLiteral("```\n");
    for (int i = 0; text.size() < bytes; ++i) {
        if (kind == 0)
            text += QStringLiteral(
                        "Sentence %1 of one long line, with **bold** words and a link to example.com/%1. ")
                        .arg(i);
        else
            text += QStringLiteral("const value%1 = compute({ id: %1, name: \"row %1\" });\n").arg(i);
    }
    return kind == 0 ? text : text + QStringLiteral("```");
}

void BM_MarkdownGiantBlockFirstFrame(benchmark::State& state) {
    firstFrameAgainst10kb(state, giantBlock(int(state.range(0)), state.range(1)));
}
BENCHMARK(BM_MarkdownGiantBlockFirstFrame)
    ->Args({0, 1024 * 1024})
    ->Args({1, 5 * 1024 * 1024})
    ->Args({2, 1024 * 1024})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// A line appended to the shown view's reply; milliseconds until the frame after it.
double appendLine(const QString& text) {
    QQuickItem* view = stage().item();
    bool framed = false;
    const auto connection = QObject::connect(&stage().window(), &QQuickWindow::frameSwapped,
                                             &stage().window(), [&] { framed = true; });
    QElapsedTimer timer;
    timer.start();
    view->setProperty("markdown", text + QStringLiteral("\nOne more streamed line with **bold**."));
    stage().window().requestUpdate();
    while (!framed && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_MarkdownStreamedAddition(benchmark::State& state) {
    const QString big = bench::mixedReply(state.range(0));
    const QString small = bench::mixedReply(kSmall);
    for (auto _ : state) {
        stage().show(kView, {{"markdown", small}});
        const double smallMs = appendLine(small);
        stage().show(kView, {{"markdown", big}});
        const double bigMs = appendLine(big);
        stage().clear();
        state.SetIterationTime(bigMs / 1000);
        state.counters["ratio_to_10kb"] = bigMs / smallMs;
        state.counters["big_ms"] = bigMs;
        state.counters["small_ms"] = smallMs;
    }
}
BENCHMARK(BM_MarkdownStreamedAddition)
    ->Arg(1024 * 1024)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
