// Opening a session's messages: our layers (batch decrypt, record building, caching, normalization) next to
// the bare cost of AES-256-GCM plus JSON parsing of the same envelopes. Each layered benchmark reports
// `ratio_to_bare`: its CPU time per pass over the CPU time of the bare path over the same envelopes. Run it
// optimised with scripts/bench.sh.
#include "encryption/encoding.h"
#include "encryption/encryptors.h"
#include "encryption/normalized_message.h"
#include "encryption/session_encryption.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <ctime>

namespace {

const QByteArray dataKey(32, '\x2a');

QJsonObject userText(int i) {
    return QJsonObject{
        {"role", "user"},
        {"content",
         QJsonObject{{"type", "text"}, {"text", QString("Please fix test %1 and rerun the suite").arg(i)}}},
        {"meta", QJsonObject{{"sentFrom", "web"}, {"permissionMode", "default"}}}};
}

QJsonObject agentLine(const QJsonObject& line) {
    return QJsonObject{{"role", "agent"}, {"content", QJsonObject{{"type", "output"}, {"data", line}}}};
}

QJsonObject assistantToolUse(int i) {
    const QJsonArray content{
        QJsonObject{{"type", "text"}, {"text", "I'll look at the failing test first, then run it again."}},
        QJsonObject{{"type", "tool_use"},
                    {"id", QString("toolu_%1").arg(i)},
                    {"name", "Bash"},
                    {"input", QJsonObject{{"command", "ctest --output-on-failure -R encryption"},
                                          {"description", "Run the encryption tests"}}}}};
    return agentLine(QJsonObject{
        {"type", "assistant"},
        {"uuid", QString("a-%1").arg(i)},
        {"parentUuid", QString("u-%1").arg(i)},
        {"message", QJsonObject{{"role", "assistant"}, {"model", "claude"}, {"content", content}}}});
}

QJsonObject toolResult(int i) {
    QString output;
    for (int line = 0; line < 30; ++line)
        output +=
            QString("%1/30 Test #%1: encryption_test_%2 ....   Passed    0.01 sec\n").arg(line + 1).arg(i);
    const QJsonArray content{QJsonObject{
        {"type", "tool_result"}, {"tool_use_id", QString("toolu_%1").arg(i)}, {"content", output}}};
    return agentLine(QJsonObject{{"type", "user"},
                                 {"uuid", QString("r-%1").arg(i)},
                                 {"parentUuid", QString("a-%1").arg(i)},
                                 {"message", QJsonObject{{"role", "user"}, {"content", content}}}});
}

// A session page: user prompts, assistant turns with a tool call, and tool results of about 2 KB.
struct Page {
    QList<QJsonValue> serverMessages;
    QList<QByteArray> envelopes;
};

Page makePage(int count) {
    const auto aes = tandry::AES256Encryption::create(dataKey);
    Page page;
    for (int i = 0; i < count; ++i) {
        const QJsonObject record = i % 3 == 0   ? userText(i)
                                   : i % 3 == 1 ? assistantToolUse(i)
                                                : toolResult(i);
        const QByteArray envelope = aes->encrypt({record}).value(0);
        page.envelopes.append(envelope);
        page.serverMessages.append(
            QJsonObject{{"id", QString("m-%1").arg(i)},
                        {"seq", i},
                        {"createdAt", 1700000000000.0 + i},
                        {"content", QJsonObject{{"t", "encrypted"}, {"c", tandry::encodeBase64(envelope)}}}});
    }
    return page;
}

// AES-256-GCM straight through OpenSSL and QJsonDocument, nothing of ours.
QJsonDocument bareOpen(const QByteArray& envelope) {
    const auto* in = reinterpret_cast<const unsigned char*>(envelope.constData());
    const int cipherLength = int(envelope.size()) - 29;
    QByteArray plain(cipherLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int last = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                       reinterpret_cast<const unsigned char*>(dataKey.constData()), in + 1);
    EVP_DecryptUpdate(ctx, out, &written, in + 13, cipherLength);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(in + 13 + cipherLength));
    const bool ok = EVP_DecryptFinal_ex(ctx, out + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? QJsonDocument::fromJson(plain) : QJsonDocument();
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
