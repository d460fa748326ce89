// Opening a session's messages: our layers (batch decrypt, record building, caching, normalization) next to
// the bare cost of AES-256-GCM plus JSON parsing of the same envelopes. Each layered benchmark reports
// `ratio_to_bare`: its CPU time per pass over the CPU time of the bare path over the same envelopes. Run it
// optimised with scripts/bench.sh.
#include "../support/session_page.h"
#include "encryption/encoding.h"
#include "encryption/encryptors.h"
#include "encryption/normalized_message.h"
#include "encryption/session_encryption.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using bench::dataKey;
using bench::makePage;
using bench::Page;

// AES-256-GCM straight through OpenSSL and QJsonDocument, nothing of ours.
QJsonDocument bareOpen(const QByteArray& envelope) {
    return QJsonDocument::fromJson(bench::bareDecrypt(envelope));
}

void runBare(const Page& page) {
    for (const QByteArray& envelope : page.envelopes)
        benchmark::DoNotOptimize(bareOpen(envelope));
}

// CPU time of the calling thread in nanoseconds: unlike wall time, it is not stretched by other processes.
double threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Each iteration measures one layered pass and, with the benchmark's clock paused, one bare pass over the
// same envelopes right after it, both in thread CPU time, so the ratio stays meaningful on a busy machine.
template <typename Pass> void runAgainstBare(benchmark::State& state, const Page& page, Pass pass) {
    double layered = 0;
    double bare = 0;
    for (auto _ : state) {
        const double start = threadCpuNanoseconds();
        pass();
        layered += threadCpuNanoseconds() - start;
        state.PauseTiming();
        const double bareStart = threadCpuNanoseconds();
        runBare(page);
        bare += threadCpuNanoseconds() - bareStart;
        state.ResumeTiming();
    }
    state.counters["ratio_to_bare"] = layered / bare;
    state.SetItemsProcessed(state.iterations() * page.envelopes.size());
}

void BM_BareAesGcmAndJson(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    for (auto _ : state)
        runBare(page);
    state.SetItemsProcessed(state.iterations() * page.envelopes.size());
}

void BM_EncryptorDecrypt(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstBare(state, page, [&] { benchmark::DoNotOptimize(aes->decrypt(page.envelopes)); });
}

// A first load of the page without normalization: base64, batch decrypt, records, cache writes.
void BM_DecryptMessages(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstBare(state, page, [&] {
        tandry::SessionEncryption session("s", aes, std::make_shared<tandry::EncryptionCache>());
        benchmark::DoNotOptimize(session.decryptMessages(page.serverMessages));
    });
}

// A first load of the page: base64, batch decrypt, records, cache writes, then normalization of every record.
void BM_DecryptMessagesAndNormalize(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstBare(state, page, [&] {
        tandry::SessionEncryption session("s", aes, std::make_shared<tandry::EncryptionCache>());
        for (const auto& record : session.decryptMessages(page.serverMessages))
            benchmark::DoNotOptimize(
                tandry::normalizeRawMessage(record->id, record->localId, record->createdAt, record->content));
    });
}

// A refresh of a page already opened: every record comes from the cache.
void BM_CachedRefresh(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    tandry::SessionEncryption session("s", aes, std::make_shared<tandry::EncryptionCache>());
    session.decryptMessages(page.serverMessages);
    runAgainstBare(state, page,
                   [&] { benchmark::DoNotOptimize(session.decryptMessages(page.serverMessages)); });
}

} // namespace

BENCHMARK(BM_BareAesGcmAndJson)->Arg(150);
BENCHMARK(BM_EncryptorDecrypt)->Arg(150);
BENCHMARK(BM_DecryptMessages)->Arg(150);
BENCHMARK(BM_DecryptMessagesAndNormalize)->Arg(150);
BENCHMARK(BM_CachedRefresh)->Arg(150);
