// Opening a session's messages: our layers (batch decrypt, record building, caching, normalization) next to
// the floor, AES-256-GCM plus a simdjson DOM parse of the same envelopes, measured in the same run. Each
// benchmark reports `ratio_to_floor`: its CPU time per pass over the floor's over the same envelopes (see
// bench/support/session_page.h). Run it optimised with scripts/bench.sh.
#include "../support/session_page.h"
#include "encryption/encoding.h"
#include "encryption/encryptors.h"
#include "encryption/normalized_message.h"
#include "encryption/session_encryption.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

using bench::dataKey;
using bench::makePage;
using bench::Page;

// The client's former way of opening a record: AES-256-GCM straight through OpenSSL, then QJsonDocument.
QJsonDocument qtJsonOpen(const QByteArray& envelope) {
    return QJsonDocument::fromJson(bench::bareDecrypt(envelope));
}

// Every case measures its pass against the floor; nothing to prepare between passes.
template <typename Pass> void runAgainstFloor(benchmark::State& state, const Page& page, Pass pass) {
    bench::runAgainstFloor(
        state, page, [] {}, pass);
}

// AES-256-GCM and a QJsonDocument per record: how far a QJsonValue tree is from the floor.
void BM_AesGcmAndQJsonDocument(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    runAgainstFloor(state, page, [&] {
        for (const QByteArray& envelope : page.envelopes)
            benchmark::DoNotOptimize(qtJsonOpen(envelope));
    });
}

void BM_EncryptorDecrypt(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstFloor(state, page, [&] { benchmark::DoNotOptimize(aes->decrypt(page.envelopes)); });
}

// A first load of the page without normalization: base64, batch decrypt, records, cache writes.
void BM_DecryptMessages(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstFloor(state, page, [&] {
        tandry::SessionEncryption session("s", aes, std::make_shared<tandry::EncryptionCache>());
        benchmark::DoNotOptimize(session.decryptMessages(page.serverMessages));
    });
}

// A first load of the page: base64, batch decrypt, records, cache writes, then normalization of every record.
void BM_DecryptMessagesAndNormalize(benchmark::State& state) {
    const Page page = makePage(int(state.range(0)));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    runAgainstFloor(state, page, [&] {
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
    runAgainstFloor(state, page,
                    [&] { benchmark::DoNotOptimize(session.decryptMessages(page.serverMessages)); });
}

} // namespace

BENCHMARK(BM_AesGcmAndQJsonDocument)->Arg(150);
BENCHMARK(BM_EncryptorDecrypt)->Arg(150);
BENCHMARK(BM_DecryptMessages)->Arg(150);
BENCHMARK(BM_DecryptMessagesAndNormalize)->Arg(150);
BENCHMARK(BM_CachedRefresh)->Arg(150);
