#pragma once

// The benchmarks' realistic session: user prompts, assistant turns with a tool call, and tool results of
// about 2 KB, sealed with AES-256-GCM as the server hands them out; plus the floor that opening them is
// measured against: AES-256-GCM straight through OpenSSL and a simdjson DOM parse, nothing of ours.
#include "encryption/encoding.h"
#include "encryption/encryptors.h"
#include "encryption/json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <simdjson.h>

#include <ctime>

namespace bench {

inline const QByteArray dataKey(32, '\x2a');

inline QJsonObject userText(int i) {
    return QJsonObject{
        {"role", "user"},
        {"content",
         QJsonObject{{"type", "text"}, {"text", QString("Please fix test %1 and rerun the suite").arg(i)}}},
        {"meta", QJsonObject{{"sentFrom", "web"}, {"permissionMode", "default"}}}};
}

inline QJsonObject agentLine(const QJsonObject& line) {
    return QJsonObject{{"role", "agent"}, {"content", QJsonObject{{"type", "output"}, {"data", line}}}};
}

inline QJsonObject assistantToolUse(int i) {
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

inline QJsonObject toolResult(int i) {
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

struct Page {
    QList<QJsonValue> serverMessages; // {id, seq, createdAt, content: {t: "encrypted", c}}
    QList<QByteArray> envelopes;
    qint64 plaintextBytes = 0; // total size of the records' JSON text
    QByteArray body;           // the server's answer carrying them: {"messages": [...]}
};

inline Page makePage(int count) {
    const auto aes = tandry::AES256Encryption::create(dataKey);
    Page page;
    for (int i = 0; i < count; ++i) {
        const QJsonObject record = i % 3 == 0   ? userText(i)
                                   : i % 3 == 1 ? assistantToolUse(i)
                                                : toolResult(i);
        page.plaintextBytes += tandry::toJson(record).size();
        const QByteArray envelope = aes->encrypt({record}).value(0);
        page.envelopes.append(envelope);
        page.serverMessages.append(
            QJsonObject{{"id", QString("m-%1").arg(i)},
                        {"seq", i},
                        {"createdAt", 1700000000000.0 + i},
                        {"content", QJsonObject{{"t", "encrypted"}, {"c", tandry::encodeBase64(envelope)}}}});
    }
    QJsonArray list;
    for (const QJsonValue& message : page.serverMessages)
        list.append(message);
    page.body = tandry::toJson(QJsonObject{{"messages", list}});
    return page;
}

// AES-256-GCM straight through OpenSSL: the plaintext, or an empty array when the tag does not verify.
inline QByteArray bareDecrypt(const QByteArray& envelope) {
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
    return ok ? plain : QByteArray();
}

// The floor: decrypt every envelope and parse its JSON into a simdjson DOM, touching the root.
inline void runFloor(const Page& page) {
    static simdjson::dom::parser parser;
    for (const QByteArray& envelope : page.envelopes) {
        const QByteArray plain = bareDecrypt(envelope);
        simdjson::dom::element root;
        const auto error = parser.parse(plain.constData(), size_t(plain.size())).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
}

// The floor of opening from the server's answer: a simdjson DOM parse of the answer that carries the
// envelopes, then the floor above.
inline void runFloorWithAnswer(const Page& page) {
    static simdjson::dom::parser parser;
    simdjson::dom::element root;
    const auto error = parser.parse(page.body.constData(), size_t(page.body.size())).get(root);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
    runFloor(page);
}

// CPU time of the calling thread in nanoseconds: unlike wall time, it is not stretched by other processes.
inline double threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Each iteration measures one pass and, with the benchmark's clock paused, one floor pass over the same
// envelopes right after it, both in thread CPU time, so the ratio stays meaningful on a busy machine.
// `prepare` runs before each pass with the clock paused (a fresh store, say) and is not counted.
// With `fromAnswer` the pass starts from the server's answer, and so does the floor (runFloorWithAnswer);
// ratio_to_envelope_floor then keeps the ratio against the envelopes' floor alone beside it.
template <typename Prepare, typename Pass>
void runAgainstFloor(benchmark::State& state, const Page& page, Prepare prepare, Pass pass,
                     bool fromAnswer = false) {
    double measured = 0;
    double floor = 0;
    double envelopeFloor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const double start = threadCpuNanoseconds();
        pass();
        measured += threadCpuNanoseconds() - start;
        state.PauseTiming();
        const double floorStart = threadCpuNanoseconds();
        runFloor(page);
        const double envelopesDone = threadCpuNanoseconds();
        envelopeFloor += envelopesDone - floorStart;
        if (fromAnswer) {
            runFloorWithAnswer(page);
            floor += threadCpuNanoseconds() - envelopesDone;
        } else {
            floor += envelopesDone - floorStart;
        }
        state.ResumeTiming();
    }
    state.counters["ratio_to_floor"] = measured / floor;
    if (fromAnswer)
        state.counters["ratio_to_envelope_floor"] = measured / envelopeFloor;
    state.counters["floor_us_per_record"] = floor / 1e3 / double(state.iterations() * page.envelopes.size());
    state.SetItemsProcessed(state.iterations() * page.envelopes.size());
}

} // namespace bench
