/*
 * Times the store taking in messages and sessions that are built directly in memory, so no
 * decryption or JSON parsing enters the figures. Small builders derive ids and timestamps from an
 * integer, which keeps records distinct and lets a benchmark extend a history by counting on. Each
 * benchmark makes the Qt application first and then works on a store of its own. That store is
 * filled before the timed loop, except in the batch load, which needs an empty one for each
 * iteration.
 */
#include "../support/application.h"
#include "../support/standalone_store.h"

#include "store/message_list_model.h"

#include <benchmark/benchmark.h>

using namespace tandry;

namespace {

NormalizedMessage agentText(int n) {
    NormalizedMessage m;
    m.id = QStringLiteral("m%1").arg(n);
    m.createdAt = 1'000'000 + n;
    m.content = AgentContent{
        {NormalizedText{QStringLiteral("reply %1").arg(n), QStringLiteral("u%1").arg(n), {}}}, {}};
    return m;
}

// The call and its result travel in one message and are tied by the same call id: n = 3 gives
// message m3 holding call t3 and the result of t3.
NormalizedMessage toolRecord(int n) {
    NormalizedMessage m;
    m.id = QStringLiteral("m%1").arg(n);
    m.createdAt = 1'000'000 + n;
    const QString callId = QStringLiteral("t%1").arg(n);
    m.content =
        AgentContent{{NormalizedToolCall{callId, "Bash", QJsonObject{{"command", "ls"}}, {}, m.id, {}},
                      NormalizedToolResult{callId, "ok", false, m.id, {}, {}}},
                     {}};
    return m;
}

// Every third record, starting with the first, is a tool record: a count of 10 gives 4 of them (0,
// 3, 6, 9) and 6 texts.
std::vector<NormalizedMessage> history(int count) {
    std::vector<NormalizedMessage> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(i % 3 == 0 ? toolRecord(i) : agentText(i));
    return records;
}

// Over n = 1 to 2,000 this makes 200 active sessions and 50 distinct paths, each shared by 40
// sessions.
Session session(int n) {
    Session s;
    s.record = {{"id", QStringLiteral("s%1").arg(n)},
                {"createdAt", 1000.0 * n},
                {"updatedAt", 1000.0 * n + 5},
                {"active", n % 10 == 0},
                {"activeAt", 1000.0 * n},
                {"agentStateVersion", 1}};
    s.metadata =
        QJsonObject{{"path", QStringLiteral("/home/me/p%1").arg(n % 50)}, {"machineId", "m1"}, {"host", "h"}};
    return s;
}

// One new record on a session that already holds `range(0)` messages, with the session's list model
// attached: the cost should hardly grow with the history.
void BM_ApplyOneRecord(benchmark::State& state) {
    bench::ensureApplication("bench_store");
    bench::StandaloneStore store;
    store.storage.applySessions({session(1)});
    const int existing = int(state.range(0));
    store.storage.applyMessages("s1", history(existing));
    MessageListModel model(store.storage);
    model.setSessionId("s1");
    // The history used the numbers 0 to existing - 1, so counting on from here gives each record
    // an unused id and a later createdAt.
    int next = existing;
    for (auto _ : state) {
        const NormalizedMessage record = next % 3 == 0 ? toolRecord(next) : agentText(next);
        ++next;
        benchmark::DoNotOptimize(store.storage.applyMessages("s1", {record}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyOneRecord)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

void BM_LoadSessionInOneBatch(benchmark::State& state) {
    bench::ensureApplication("bench_store");
    const std::vector<NormalizedMessage> records = history(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<bench::StandaloneStore>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->storage.applyMessages("s1", records));
        state.PauseTiming();
        // Dropped while the clock is paused; left to the end of the scope, tearing down the whole
        // store would be timed too.
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSessionInOneBatch)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ApplySessions(benchmark::State& state) {
    bench::ensureApplication("bench_store");
    std::vector<Session> sessions;
    for (int i = 0; i < state.range(0); ++i)
        sessions.push_back(session(i + 1));
    bench::StandaloneStore store;
    // Applied once beforehand, so the loop measures sessions the store already holds arriving
    // again unchanged.
    store.storage.applySessions(sessions);
    store.storage.applyReady();
    for (auto _ : state)
        store.storage.applySessions(sessions);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ApplySessions)->Arg(2'000)->Unit(benchmark::kMillisecond);

// One session's change among `range(0)`, as the sync engine applies each session's first activity event: a
// newer update that flips whether it is active.
void BM_ApplyOneSessionChange(benchmark::State& state) {
    bench::ensureApplication("bench_store");
    const int count = int(state.range(0));
    std::vector<Session> sessions;
    for (int i = 0; i < count; ++i)
        sessions.push_back(session(i + 1));
    bench::StandaloneStore store;
    store.storage.applySessions(sessions);
    store.storage.applyReady();
    // Above the newest updatedAt: with 2,000 sessions the last one has 2,000,005 and the first
    // change gets 2,000,011.
    double clock = 1000.0 * count + 10;
    size_t next = 0;
    for (auto _ : state) {
        // A reference, so the new time and flag stay in the list and the next round flips from the
        // state last applied.
        Session& changed = sessions[next];
        next = (next + 1) % sessions.size();
        changed.record["updatedAt"] = ++clock;
        changed.record["active"] = !changed.active();
        store.storage.applySessions({changed});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyOneSessionChange)->Arg(2'000)->Unit(benchmark::kMicrosecond);

} // namespace
