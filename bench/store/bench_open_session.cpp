// Opening a session of 10,000 records of the realistic mix the whole way: base64, AES-256-GCM, reading each
// record into its message (the record checks and normalization included), then the store's reducer and
// message list. Counters:
// - ratio_to_floor: CPU time over the floor's, AES-256-GCM plus a simdjson DOM parse of the same envelopes,
//   measured in the same run;
// - resident_per_json_byte (and heap_per_json_byte): the resident memory (the heap in use) that the opened
//   session holds, over the total size of its decrypted JSON.
// Run it optimised with scripts/bench.sh.
#include "../support/application.h"
#include "../support/open_session.h"
#include "../support/session_page.h"
#include "../support/standalone_store.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

using namespace tandry;

namespace {

double residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double heapInUse() {
    return double(mallinfo2().uordblks);
}

void BM_OpenSessionFloor(benchmark::State& state) {
    const bench::Page page = bench::makePage(int(state.range(0)));
    for (auto _ : state)
        bench::runFloor(page);
    state.SetItemsProcessed(state.iterations() * page.envelopes.size());
}
BENCHMARK(BM_OpenSessionFloor)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_OpenSession(benchmark::State& state) {
    bench::ensureApplication("bench_open_session");
    const bench::Page page = bench::makePage(int(state.range(0)));
    const auto aes = AES256Encryption::create(bench::dataKey);

    // Memory first, on a quiet heap: what one opened session holds (its store and the encryption cache). A
    // small session opened and dropped before the baseline brings in the code and the parser's buffers, which
    // belong to the program rather than to any session.
    {
        bench::StandaloneStore warmUp;
        SessionEncryption encryption("s0", aes, std::make_shared<EncryptionCache>());
        bench::openSession(warmUp.storage, encryption, bench::makePage(30));
    }
    malloc_trim(0);
    const double residentBefore = residentBytes();
    const double heapBefore = heapInUse();
    {
        auto store = std::make_unique<bench::StandaloneStore>();
        SessionEncryption encryption("s1", aes, std::make_shared<EncryptionCache>());
        bench::openSession(store->storage, encryption, page);
        malloc_trim(0);
        state.counters["resident_per_json_byte"] =
            (residentBytes() - residentBefore) / double(page.plaintextBytes);
        state.counters["heap_per_json_byte"] = (heapInUse() - heapBefore) / double(page.plaintextBytes);
    }

    std::unique_ptr<bench::StandaloneStore> store;
    std::unique_ptr<SessionEncryption> encryption;
    bench::runAgainstFloor(
        state, page,
        [&] {
            store = std::make_unique<bench::StandaloneStore>();
            encryption = std::make_unique<SessionEncryption>("s1", aes, std::make_shared<EncryptionCache>());
        },
        [&] { bench::openSession(store->storage, *encryption, page); });
    state.counters["json_mb"] = double(page.plaintextBytes) / 1e6;
}
BENCHMARK(BM_OpenSession)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The two halves of the open path, for finding where the time goes: reading the records into messages...
void BM_OpenSessionRecordsOnly(benchmark::State& state) {
    const bench::Page page = bench::makePage(int(state.range(0)));
    const auto aes = AES256Encryption::create(bench::dataKey);
    std::unique_ptr<SessionEncryption> encryption;
    bench::runAgainstFloor(
        state, page,
        [&] {
            encryption = std::make_unique<SessionEncryption>("s1", aes, std::make_shared<EncryptionCache>());
        },
        [&] { benchmark::DoNotOptimize(encryption->openMessages(page.serverMessages)); });
}
BENCHMARK(BM_OpenSessionRecordsOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);

// ...and the store taking them in (reducer and message list).
void BM_OpenSessionStoreOnly(benchmark::State& state) {
    bench::ensureApplication("bench_open_session");
    const bench::Page page = bench::makePage(int(state.range(0)));
    const auto aes = AES256Encryption::create(bench::dataKey);
    std::vector<NormalizedMessage> messages;
    SessionEncryption encryption("s1", aes, std::make_shared<EncryptionCache>());
    for (auto& opened : encryption.openMessages(page.serverMessages)) {
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    }
    std::unique_ptr<bench::StandaloneStore> store;
    bench::runAgainstFloor(
        state, page, [&] { store = std::make_unique<bench::StandaloneStore>(); },
        [&] { benchmark::DoNotOptimize(store->storage.applyMessages("s1", messages)); });
}
BENCHMARK(BM_OpenSessionStoreOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
