// Big content in a card must not hold up the window: each card below is made in a shown window and timed to
// its first frame, against the same card over about 10 KB made in the same iteration. Counters:
// - ratio_to_10kb: the big card's wall time to its first frame over the small one's (goal: at most 5 for
//   anything up to 5 MB); cpu_ratio_to_10kb the same in the GUI thread's processor time;
// - big_ms, small_ms: the two times; rss_growth_mb: resident memory added while the big card was shown.
// BM_MessageFirstFrame/<kind>/<bytes>: an agent's reply (0) or a user's message (1) of mixed markdown.
// BM_ToolCardFirstFrame/<case>: a MultiEdit of a 20,000-line edit (0), an error of 100,000 lines (1), a
// Write of a 20,000-line file (2).
// Run it optimised (the bench preset); QT_QPA_PLATFORM defaults to offscreen.
#include "../support/first_frame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)

namespace {

const QByteArray kMessageView = "import QtQuick\nimport Tandry.Cards\nMessageView {}\n";
constexpr qsizetype kSmall = 10 * 1024;

bench::FrameStage& stage() {
    static bench::FrameStage s("bench_card_frames");
    return s;
}

QVariantMap textMessage(int kind, const QString& text) {
    return {{"message", QVariantMap{{"kind", kind == 0 ? "agent-text" : "user-text"},
                                    {"id", "m1"},
                                    {"createdAt", 1700000000000.0},
                                    {"text", text}}}};
}

// A tool call of `lines` lines for each case.
QVariantMap toolMessage(int which, int lines) {
    QJsonObject tool{{"createdAt", 1700000000000.0}, {"startedAt", 1700000000000.0}};
    switch (which) {
    case 0:
        tool["name"] = "MultiEdit";
        tool["state"] = "completed";
        tool["input"] =
            QJsonObject{{"file_path", "/src/table.ts"},
                        {"edits", QJsonArray{QJsonObject{{"old_string", bench::codeLines(lines, "before")},
                                                         {"new_string", bench::codeLines(lines, "after")}}}}};
        break;
    case 1: {
        QString error;
        for (int i = 1; i <= lines; ++i)
            error += QStringLiteral("error: line %1 of the build log failed\n").arg(i);
        tool["name"] = "Grep";
        tool["state"] = "error";
        tool["input"] = QJsonObject{{"pattern", "x"}};
        tool["result"] = error;
        break;
    }
    default:
        tool["name"] = "Write";
        tool["state"] = "completed";
        tool["input"] = QJsonObject{{"file_path", "/src/table.ts"}, {"content", bench::codeLines(lines)}};
        break;
    }
    return {{"message", QVariantMap{{"kind", "tool-call"},
                                    {"id", "t1"},
                                    {"createdAt", 1700000000000.0},
                                    {"tool", tool.toVariantMap()},
                                    {"children", QVariantList{}}}}};
}

void report(benchmark::State& state, const bench::FrameCost& big, const bench::FrameCost& small, double rss) {
    state.counters["ratio_to_10kb"] = big.wallMs / small.wallMs;
    state.counters["cpu_ratio_to_10kb"] = big.cpuMs / small.cpuMs;
    state.counters["big_ms"] = big.wallMs;
    state.counters["small_ms"] = small.wallMs;
    state.counters["rss_growth_mb"] = rss;
    state.counters["shown"] = big.shown && small.shown ? 1 : 0;
}

void BM_MessageFirstFrame(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QString big = bench::mixedReply(state.range(1));
    const QString small = bench::mixedReply(kSmall);
    stage().show(kMessageView, textMessage(kind, small)); // compiles the cards once
    for (auto _ : state) {
        const bench::FrameCost smallCost = stage().show(kMessageView, textMessage(kind, small));
        stage().clear();
        const double before = bench::residentMegabytes();
        const bench::FrameCost bigCost = stage().show(kMessageView, textMessage(kind, big));
        const double rss = bench::residentMegabytes() - before;
        stage().clear();
        state.SetIterationTime(bigCost.wallMs / 1000);
        report(state, bigCost, smallCost, rss);
    }
}
BENCHMARK(BM_MessageFirstFrame)
    ->ArgsProduct({{0, 1}, {512 * 1024, 1024 * 1024, 5 * 1024 * 1024}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_ToolCardFirstFrame(benchmark::State& state) {
    const int which = int(state.range(0));
    // Ready once the body is drawn: the diff's rows (made off the event loop for a big diff), or the card
    // with its error (made with it).
    const auto ready = [which](QQuickItem* item) {
        return which == 1 ? item->height() > 0 : bench::drawsItemNamed(item, QStringLiteral("diffLine"));
    };
    const int bigLines = which == 1 ? 100'000 : 20'000;
    // About 10 KB of the same content.
    const int smallLines = which == 1 ? 250 : 200;
    stage().show(kMessageView, toolMessage(which, smallLines), 800, ready);
    for (auto _ : state) {
        const bench::FrameCost smallCost =
            stage().show(kMessageView, toolMessage(which, smallLines), 800, ready);
        stage().clear();
        const double before = bench::residentMegabytes();
        const bench::FrameCost bigCost = stage().show(kMessageView, toolMessage(which, bigLines), 800, ready);
        const double rss = bench::residentMegabytes() - before;
        stage().clear();
        state.SetIterationTime(bigCost.wallMs / 1000);
        report(state, bigCost, smallCost, rss);
    }
}
BENCHMARK(BM_ToolCardFirstFrame)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
