// BM_LogLine/<viewer>: one line written to a full log (5,000 lines) while the log viewer's feed is attached,
// hidden (0) or shown (1); ratio_to_floor is its time over writing the same line to a full log that nobody
// follows. A shown feed takes the new line alone (one row out, one in), a hidden one does nothing: neither
// copies the log.
#include "../support/application.h"

#include "connection/log.h"
#include "dev/log_feed.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace tandry;

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void fill(Log& log) {
    for (int i = 0; i < Log::maxLogs; ++i)
        log.log(QStringLiteral("📰 Fetching feed: https://api.example/v1/feed?after=%1").arg(i));
}

void BM_LogLine(benchmark::State& state) {
    bench::ensureApplication("bench_log_feed");
    Log followed;
    Log alone;
    fill(followed);
    fill(alone);
    LogFeed feed(&followed);
    if (state.range(0) == 1)
        feed.show();
    const QString line = QStringLiteral("🔄 Sync: session list refreshed");
    double ours = 0, floor = 0;
    // A batch of lines at a time, so that reading the clock costs nothing beside them.
    constexpr int batch = 1000;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        for (int i = 0; i < batch; ++i)
            alone.log(line);
        const double t1 = cpuSeconds();
        for (int i = 0; i < batch; ++i)
            followed.log(line);
        const double t2 = cpuSeconds();
        floor += t1 - t0;
        ours += t2 - t1;
    }
    if (feed.count() != (state.range(0) == 1 ? Log::maxLogs : 0))
        state.SkipWithError("the feed did not follow as it should");
    state.counters["ratio_to_floor"] = ours / floor;
    state.counters["ours_ns_per_line"] =
        benchmark::Counter(1e9 * ours / batch, benchmark::Counter::kAvgIterations);
    state.counters["floor_ns_per_line"] =
        benchmark::Counter(1e9 * floor / batch, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LogLine)->Arg(0)->Arg(1);

} // namespace
