// What the client opens besides message records: sessions' metadata and agent state (a session list of
// 2,000), machines' metadata, and the realtime `update` and `ephemeral` containers. Each benchmark runs our
// path and, in the same run, its floor: AES-256-GCM straight through OpenSSL plus a simdjson DOM parse of the
// same payloads, nothing of ours. Counter `ratio_to_floor` is the CPU time of our path over the floor's;
// `us_per_item` says what one item costs, so the ratio can be weighed against how often it happens.
// Run it optimised with scripts/bench.sh.
#include "../support/session_page.h"
#include "encryption/encoding.h"
#include "encryption/json.h"
#include "encryption/machine_encryption.h"
#include "encryption/session_encryption.h"
#include "encryption/update_schemas.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using bench::bareDecrypt;
using bench::dataKey;
using bench::threadCpuNanoseconds;

// One parser serves every floor parse, so its buffers are grown once and reused, and the floor is
// not charged a fresh allocation per document. A parsed element points into the parser, so the
// next parse invalidates it: read one result before starting another, and stay on one thread.
simdjson::dom::parser& floorParser() {
    static simdjson::dom::parser parser;
    return parser;
}

// The parser's default arguments let simdjson copy the input into its own padded buffer, since a
// QByteArray does not promise the spare bytes that simdjson reads past the end. That copy is part
// of the floor. A parse error is not reported: a malformed text would stop early, shrink the floor
// and raise the ratio.
void floorParse(const QByteArray& json) {
    simdjson::dom::element root;
    const auto error = floorParser().parse(json.constData(), size_t(json.size())).get(root);
    // Without these two calls nothing would use the result, and the optimiser would be free to
    // drop work from the floor.
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
}

// Takes the raw envelope, not its base64 text, so decoding base64 weighs on our side of the ratio
// alone.
void floorOpen(const QByteArray& envelope) {
    floorParse(bareDecrypt(envelope));
}

// Each iteration runs our pass, then (clock paused) the floor over the same items, both in thread CPU time.
template <typename Pass, typename Floor>
void runAgainstFloor(benchmark::State& state, qsizetype items, Pass pass, Floor floorPass) {
    // Both totals run over all iterations, so the ratio is one of sums and not a mean of ratios: a
    // long iteration weighs more than a short one.
    double measured = 0;
    double floor = 0;
    for (auto _ : state) {
        const double start = threadCpuNanoseconds();
        pass();
        measured += threadCpuNanoseconds() - start;
        // Pausing keeps the floor out of the time the benchmark library reports, while the thread
        // clock still measures it. Running both sides in the same iteration lets a change in
        // processor speed touch them about equally.
        state.PauseTiming();
        const double floorStart = threadCpuNanoseconds();
        floorPass();
        floor += threadCpuNanoseconds() - floorStart;
        state.ResumeTiming();
    }
    // Both passes must handle exactly `items` items per call, and `items` must not be 0, or the
    // per-item figures mean nothing. Example: 3 iterations of 2,000 items make 6,000; 12,000,000
    // ns measured is 12,000 us, so us_per_item is 2.
    const double count = double(state.iterations()) * double(items);
    state.counters["ratio_to_floor"] = measured / floor;
    state.counters["us_per_item"] = measured / 1e3 / count;
    state.counters["floor_us_per_item"] = floor / 1e3 / count;
    state.SetItemsProcessed(int64_t(count));
}

// The index goes into the path, name, summary time and claudeSessionId, so no two sessions in a
// list have the same plaintext. The rest is constant, which keeps the payload sizes nearly equal.
QJsonObject sessionMetadata(int i) {
    QJsonArray tools;
    for (const char* tool :
         {"Bash", "Read", "Edit", "Write", "Glob", "Grep", "WebFetch", "TodoWrite", "Task"})
        tools.append(tool);
    return QJsonObject{
        {"path", QString("/home/ann/src/project-%1").arg(i)},
        {"host", "workstation"},
        {"version", "1.4.2"},
        {"name", QString("Fix flaky test %1").arg(i)},
        {"os", "linux"},
        {"summary", QJsonObject{{"text", "Fixing the flaky encryption test and rerunning the suite"},
                                {"updatedAt", 1700000000000.0 + i}}},
        {"machineId", "machine-1"},
        {"claudeSessionId", QString("c-%1").arg(i)},
        {"tools", tools},
        {"slashCommands", QJsonArray{"compact", "clear", "review", "init"}},
        {"homeDir", "/home/ann"},
        {"flavor", "claude"},
        {"gitBranch", "main"},
    };
}

// One open request and one completed request per state, with the index in their keys: 7 gives
// req-7 and done-7.
QJsonObject agentState(int i) {
    const QJsonObject arguments{{"command", "ctest --output-on-failure"}, {"description", "Run the tests"}};
    return QJsonObject{
        {"controlledByUser", false},
        {"requests", QJsonObject{{QString("req-%1").arg(i), QJsonObject{{"tool", "Bash"},
                                                                        {"arguments", arguments},
                                                                        {"createdAt", 1700000000000.0}}}}},
        {"completedRequests",
         QJsonObject{{QString("done-%1").arg(i), QJsonObject{{"tool", "Edit"},
                                                             {"arguments", arguments},
                                                             {"createdAt", 1700000000000.0},
                                                             {"completedAt", 1700000001000.0},
                                                             {"status", "approved"},
                                                             {"decision", "approved"}}}}},
    };
}

// Just host and displayName depend on the index.
QJsonObject machineMetadata(int i) {
    return QJsonObject{{"host", QString("host-%1").arg(i)},
                       {"platform", "linux"},
                       {"homeDir", "/home/ann"},
                       {"tandryCliVersion", "1.4.2"},
                       {"tandryHomeDir", "/home/ann/.tandry"},
                       {"username", "ann"},
                       {"arch", "x64"},
                       {"displayName", QString("Workstation %1").arg(i)},
                       {"daemonLastKnownStatus", "running"},
                       {"daemonLastKnownPid", 4242}};
}

// Both fields hold the same ciphertext, so our path and the floor open identical bytes.
struct Sealed {
    QString text;        // base64, as the server hands it out
    QByteArray envelope; // the same, decoded: what the floor opens
};

Sealed seal(const tandry::Encryptor& aes, const QJsonObject& value) {
    Sealed sealed;
    // Encrypts a batch of one and takes its first result. The text below is encoded from this
    // envelope instead of being sealed a second time, which keeps the two fields in step.
    sealed.envelope = aes.encrypt({value}).value(0);
    sealed.text = tandry::encodeBase64(sealed.envelope);
    return sealed;
}

// Opening a session list: every session's metadata and agent state, first time (a fresh cache).
void BM_SessionMetadataAndAgentState(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    // Sealing happens here, ahead of the timed loop, so encryption is in neither total. In each
    // pair the metadata comes first and the agent state second.
    std::vector<std::pair<Sealed, Sealed>> sessions;
    for (int i = 0; i < count; ++i)
        sessions.emplace_back(seal(*aes, sessionMetadata(i)), seal(*aes, agentState(i)));
    // An item is a session, not a payload: 2,000 items mean 4,000 envelopes opened per pass, and
    // us_per_item covers both of a session's payloads.
    runAgainstFloor(
        state, count,
        [&] {
            // Made inside the pass on purpose: a cache that outlived an iteration could answer the
            // next one without decrypting. The sessions share it as they would in a list, and
            // their distinct ids keep the repeated version 1 from clashing.
            const auto cache = std::make_shared<tandry::EncryptionCache>();
            for (int i = 0; i < count; ++i) {
                const tandry::SessionEncryption session(QString("s-%1").arg(i), aes, cache);
                benchmark::DoNotOptimize(session.decryptMetadata(1, sessions[size_t(i)].first.text));
                benchmark::DoNotOptimize(session.decryptAgentState(1, sessions[size_t(i)].second.text));
            }
        },
        [&] {
            for (const auto& [metadata, agent] : sessions) {
                floorOpen(metadata.envelope);
                floorOpen(agent.envelope);
            }
        });
}
BENCHMARK(BM_SessionMetadataAndAgentState)->Arg(2'000)->Unit(benchmark::kMillisecond);

void BM_MachineMetadata(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    std::vector<Sealed> machines;
    for (int i = 0; i < count; ++i)
        machines.push_back(seal(*aes, machineMetadata(i)));
    runAgainstFloor(
        state, count,
        [&] {
            // As with the sessions, the cache starts empty in each pass, so later iterations still
            // decrypt. Here an item is a single payload.
            const auto cache = std::make_shared<tandry::EncryptionCache>();
            for (int i = 0; i < count; ++i) {
                const tandry::MachineEncryption machine(QString("m-%1").arg(i), aes, cache);
                benchmark::DoNotOptimize(machine.decryptMetadata(1, machines[size_t(i)].text));
            }
        },
        [&] {
            for (const Sealed& machine : machines)
                floorOpen(machine.envelope);
        });
}
BENCHMARK(BM_MachineMetadata)->Arg(200)->Unit(benchmark::kMillisecond);

// Realtime updates as the socket delivers them (JSON text): half new messages of the realistic mix, a
// quarter metadata changes and a quarter agent-state changes. Our path: the transport's JSON parse, the
// container check, and opening what the update carries; the floor parses the container text with simdjson
// and opens the carried envelope.
void BM_RealtimeUpdates(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto aes = tandry::AES256Encryption::create(dataKey);
    const bench::Page page = bench::makePage(count);
    std::vector<QByteArray> texts;
    std::vector<QByteArray> envelopes;
    // The kinds repeat every four: 0 and 2 are messages, 1 is metadata, 3 is agent state. For
    // 1,000 updates that is 500, 250 and 250. Each round appends one entry to both vectors, and
    // the floor relies on their indexes matching.
    for (int i = 0; i < count; ++i) {
        QJsonObject body;
        if (i % 2 == 0) {
            body = QJsonObject{{"t", "new-message"}, {"sid", "s1"}, {"message", page.serverMessages[i]}};
            envelopes.push_back(page.envelopes[i]);
        } else {
            const Sealed sealed = seal(*aes, i % 4 == 1 ? sessionMetadata(i) : agentState(i));
            // All updates concern session s1, so the index serves as the version: no two of them
            // share a session and version, and a result opened earlier in the pass cannot stand in
            // for a later one.
            const QJsonObject versioned{{"version", i}, {"value", sealed.text}};
            body = QJsonObject{{"t", "update-session"}, {"id", "s1"}};
            body.insert(i % 4 == 1 ? "metadata" : "agentState", versioned);
            envelopes.push_back(sealed.envelope);
        }
        texts.push_back(tandry::toJson(QJsonObject{
            {"id", QString("u-%1").arg(i)}, {"seq", i}, {"body", body}, {"createdAt", 1700000000000.0 + i}}));
    }
    // Collected inside our pass, so this time is a part of the measured total and not an addition
    // to it. The two clock reads around the check are charged to our path as well.
    double schemaNanoseconds = 0;
    runAgainstFloor(
        state, count,
        [&] {
            // The session and its cache last for one pass, because the same texts come round again
            // in the next iteration.
            const tandry::SessionEncryption session("s1", aes, std::make_shared<tandry::EncryptionCache>());
            for (const QByteArray& text : texts) {
                // A text that fails to parse reaches the check as a JSON null, through value_or.
                const auto payload = tandry::parseJson(text);
                const double schemaStart = threadCpuNanoseconds();
                const auto parsed =
                    tandry::ApiUpdateContainerSchema().safeParse(payload.value_or(QJsonValue()));
                schemaNanoseconds += threadCpuNanoseconds() - schemaStart;
                const QJsonObject body = parsed.value->toObject().value("body").toObject();
                // The type tells messages from session updates; a session update is then told
                // apart by the key it carries, since the setup puts in either metadata or
                // agentState, never both.
                if (body.value("t").toString() == u"new-message") {
                    benchmark::DoNotOptimize(session.openMessage(body.value("message")));
                } else if (body.contains("metadata")) {
                    const QJsonObject versioned = body.value("metadata").toObject();
                    benchmark::DoNotOptimize(session.decryptMetadata(
                        qint64(versioned.value("version").toDouble()), versioned.value("value").toString()));
                } else {
                    const QJsonObject versioned = body.value("agentState").toObject();
                    benchmark::DoNotOptimize(session.decryptAgentState(
                        qint64(versioned.value("version").toDouble()), versioned.value("value").toString()));
                }
            }
        },
        [&] {
            // The floor is handed the envelope directly: it neither looks it up in the parsed
            // container nor decodes it from base64.
            for (size_t i = 0; i < texts.size(); ++i) {
                floorParse(texts[i]);
                floorOpen(envelopes[i]);
            }
        });
    // Worked out after the run, when the iteration count is final. It can be set against
    // us_per_item to see the check's share: 500,000 ns over one iteration of 1,000 updates is 0.5
    // us each.
    state.counters["container_check_us_per_item"] =
        schemaNanoseconds / 1e3 / (double(state.iterations()) * double(count));
}
BENCHMARK(BM_RealtimeUpdates)->Arg(1'000)->Unit(benchmark::kMillisecond);

// Ephemeral events (activity, usage, machine activity): nothing encrypted, so the floor is the simdjson
// parse.
void BM_Ephemerals(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<QByteArray> texts;
    // The three kinds take turns, so 1,000 events are 334 activity, 333 usage and 333
    // machine-activity. They differ in size and nesting, so changing the mix changes both totals.
    for (int i = 0; i < count; ++i) {
        QJsonObject event;
        if (i % 3 == 0)
            event = QJsonObject{{"type", "activity"},
                                {"id", QString("s-%1").arg(i)},
                                {"active", true},
                                {"activeAt", 1700000000000.0 + i},
                                {"thinking", i % 2 == 0}};
        else if (i % 3 == 1)
            event = QJsonObject{{"type", "usage"},
                                {"id", QString("s-%1").arg(i)},
                                {"key", "claude"},
                                {"timestamp", 1700000000000.0 + i},
                                {"tokens", QJsonObject{{"total", 1200},
                                                       {"input", 800},
                                                       {"output", 400},
                                                       {"cache_creation", 0},
                                                       {"cache_read", 100}}},
                                {"cost", QJsonObject{{"total", 0.012}, {"input", 0.008}, {"output", 0.004}}}};
        else
            event = QJsonObject{{"type", "machine-activity"},
                                {"id", QString("m-%1").arg(i)},
                                {"active", true},
                                {"activeAt", 1700000000000.0 + i}};
        texts.push_back(tandry::toJson(event));
    }
    // No session or cache is involved, so a pass leaves nothing behind for the next. The ratio
    // compares parsing into Qt's JSON types plus the schema check with a simdjson parse of the
    // same text.
    runAgainstFloor(
        state, count,
        [&] {
            for (const QByteArray& text : texts) {
                const auto payload = tandry::parseJson(text);
                benchmark::DoNotOptimize(
                    tandry::ApiEphemeralUpdateSchema().safeParse(payload.value_or(QJsonValue())));
            }
        },
        [&] {
            for (const QByteArray& text : texts)
                floorParse(text);
        });
}
BENCHMARK(BM_Ephemerals)->Arg(1'000)->Unit(benchmark::kMillisecond);

} // namespace
