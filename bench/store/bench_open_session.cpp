// Opening a session of 10,000 records of the realistic mix the whole way: the server's answer, base64,
// AES-256-GCM, reading each record into its message (the record checks and normalization included), then the
// store's reducer and message list. Counters:
// - ratio_to_floor: CPU time over the floor's, measured in the same run: a simdjson DOM parse of the answer,
//   then AES-256-GCM plus a simdjson DOM parse of each envelope it carries. Goal: at most 4.
//   ratio_to_envelope_floor gives the ratio against the envelopes' floor alone, which the path was measured
//   against before reading the answer joined it. Reading a page once made a fresh parser each time, whose
//   buffers for a 13 MB answer cost about ten times the floor's whole parse (BM_OpenSessionPageRead, goal at
//   most 1): that took this ratio from about 4.3 to 8-10.
//   The two halves below are measured against the envelopes' floor: BM_OpenSessionRecordsOnly (goal at most
//   4) and BM_OpenSessionStoreOnly (goal at most 2). The goals are listed in bench/goals.tsv. The store's
//   part was 2.3-2.9 while the reducer copied each record, drew a local id one locked random number per
//   character and let its id maps and the message list grow a rehash at a time; with room made for the batch
//   it is about 1.3, and the whole path about 3.6;
// - resident_per_json_byte (and heap_per_json_byte): the resident memory (the heap in use) that the opened
//   session holds, over the total size of its decrypted JSON.
// Run it optimised with scripts/bench.sh.
#include "../support/application.h"
#include "../support/session_page.h"
#include "../support/standalone_store.h"

#include "encryption/json.h"
#include "encryption/server_message.h"
#include "encryption/session_encryption.h"

#include <QSet>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

using namespace tandry;

namespace {

// What the sync engine does with the messages of the answer carrying a page of a session's messages...
void openListed(Storage& storage, const SessionEncryption& encryption, const QList<ServerMessage>& listed) {
    std::vector<NormalizedMessage> messages;
    messages.reserve(size_t(listed.size()));
    for (auto& opened : encryption.openMessages(listed)) {
        if (opened && opened->message)
            messages.push_back(std::move(*opened->message));
    }
    storage.applyMessages("s1", messages);
}

// ...and with the answer itself.
void openSession(Storage& storage, const SessionEncryption& encryption, const bench::Page& page) {
    openListed(storage, encryption, readMessagesPage(page.body).value());
}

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
    // belong to the program rather than to any session; the answer is read before the baseline too, as it is
    // gone once the session is open.
    {
        bench::StandaloneStore warmUp;
        SessionEncryption encryption("s0", aes, std::make_shared<EncryptionCache>());
        openSession(warmUp.storage, encryption, bench::makePage(30));
    }
    std::optional<QList<ServerMessage>> listed = readMessagesPage(page.body);
    malloc_trim(0);
    const double residentBefore = residentBytes();
    const double heapBefore = heapInUse();
    {
        auto store = std::make_unique<bench::StandaloneStore>();
        SessionEncryption encryption("s1", aes, std::make_shared<EncryptionCache>());
        openListed(store->storage, encryption, listed.value());
        malloc_trim(0);
        state.counters["resident_per_json_byte"] =
            (residentBytes() - residentBefore) / double(page.plaintextBytes);
        state.counters["heap_per_json_byte"] = (heapInUse() - heapBefore) / double(page.plaintextBytes);
    }
    listed.reset();

    std::unique_ptr<bench::StandaloneStore> store;
    std::unique_ptr<SessionEncryption> encryption;
    bench::runAgainstFloor(
        state, page,
        [&] {
            store = std::make_unique<bench::StandaloneStore>();
            encryption = std::make_unique<SessionEncryption>("s1", aes, std::make_shared<EncryptionCache>());
        },
        [&] { openSession(store->storage, *encryption, page); }, true);
    state.counters["json_mb"] = double(page.plaintextBytes) / 1e6;
}
BENCHMARK(BM_OpenSession)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The two halves of the open path, for finding where the time goes: reading the answer's records into
// messages...
void BM_OpenSessionRecordsOnly(benchmark::State& state) {
    const bench::Page page = bench::makePage(int(state.range(0)));
    const auto aes = AES256Encryption::create(bench::dataKey);
    std::unique_ptr<SessionEncryption> encryption;
    bench::runAgainstFloor(
        state, page,
        [&] {
            encryption = std::make_unique<SessionEncryption>("s1", aes, std::make_shared<EncryptionCache>());
        },
        [&] { benchmark::DoNotOptimize(encryption->openMessages(readMessagesPage(page.body).value())); });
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

// Reading the answer that carries the page into the list of server messages that opening takes, skipping
// ids already received, as the sync engine does: with simdjson (readMessagesPage)...
void BM_OpenSessionPageRead(benchmark::State& state) {
    const bench::Page page = bench::makePage(int(state.range(0)));
    const QSet<QString> received;
    bench::runAgainstFloor(
        state, page, [] {},
        [&] {
            const QList<ServerMessage> records = readMessagesPage(page.body).value();
            QList<ServerMessage> fresh;
            for (qsizetype i = records.size() - 1; i >= 0; --i) {
                if (!received.contains(records[i].id.value_or(QString())))
                    fresh.append(records[i]);
            }
            benchmark::DoNotOptimize(fresh);
        });
    state.counters["page_mb"] = double(page.body.size()) / 1e6;
}
BENCHMARK(BM_OpenSessionPageRead)->Arg(10'000)->Unit(benchmark::kMillisecond);

// ...and the former way, a QJsonDocument and a QJsonValue per record, for comparison.
void BM_OpenSessionPageReadQJsonDocument(benchmark::State& state) {
    const bench::Page page = bench::makePage(int(state.range(0)));
    const QSet<QString> received;
    bench::runAgainstFloor(
        state, page, [] {},
        [&] {
            const QJsonArray records =
                parseJson(page.body).value_or(QJsonValue()).toObject().value("messages").toArray();
            QList<QJsonValue> fresh;
            for (qsizetype i = records.size() - 1; i >= 0; --i) {
                const QJsonValue record = records.at(i);
                if (!received.contains(record.toObject().value("id").toString()))
                    fresh.append(record);
            }
            benchmark::DoNotOptimize(fresh);
        });
}
BENCHMARK(BM_OpenSessionPageReadQJsonDocument)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
