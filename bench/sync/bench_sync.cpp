// The cost of realtime traffic on a loaded client: one agent message arriving in a long session (decrypt,
// normalize, reduce, list model), and a second of activity events across many sessions.

#include "../support/application.h"

#include "bench_records.h"
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "store/message_list_model.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/virtual_scheduler.h"
#include "sync/sync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace tandry;
using tandry::bench::agentLine;
using tandry::bench::tokenFor;

namespace {

// A started engine whose channel never reaches a server: everything arrives through the handlers.
struct Client {
    testing::VirtualScheduler clock;
    testing::EngineRig rig{[this] {
        testing::EngineRig::Options options;
        options.clock = &clock;
        options.keychain = "TandryBench";
        options.account = "bench";
        return options;
    }()};
    Storage& storage = *rig.storage;
    Sync* const sync = rig.sync.get();

    Client() { rig.start(); }

    void addSessions(int count, const std::optional<QByteArray>& key) {
        QHash<QString, std::optional<SecureBytes>> keys;
        std::vector<Session> sessions;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            keys.insert(id, key ? std::optional(SecureBytes(*key)) : std::nullopt);
            Session session;
            session.record = {{"id", id},       {"seq", 1},       {"createdAt", 1},
                              {"updatedAt", 1}, {"active", true}, {"activeAt", 1}};
            session.metadata = QJsonObject{{"path", QStringLiteral("/work/p%1").arg(i)}, {"machineId", "m"}};
            sessions.push_back(session);
        }
        sync->encryption()->initializeSessions(keys);
        storage.applySessions(sessions);
    }
};

void BM_NewMessageInLongSession(benchmark::State& state) {
    ::bench::ensureApplication("bench_sync");
    Client client;
    client.addSessions(1, QByteArray(32, 'k'));
    const QString sid = "s0";
    std::vector<NormalizedMessage> history;
    for (int i = 0; i < state.range(0); ++i) {
        if (auto message = normalizeRawMessage(
                QStringLiteral("h%1").arg(i), std::nullopt, 1000 + i,
                agentLine(QStringLiteral("hu%1").arg(i), QStringLiteral("line %1").arg(i))))
            history.push_back(*message);
    }
    client.storage.applyMessages(sid, history);
    MessageListModel model(client.storage);
    model.setSessionId(sid);
    const auto encryptor = client.sync->encryption()->getSessionEncryption(sid);

    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        const QString sealed =
            encryptor->encryptRawRecord(agentLine(QStringLiteral("new%1").arg(n), "an answer"));
        const QJsonObject message{{"id", QStringLiteral("new%1").arg(n)},
                                  {"seq", n},
                                  {"localId", QJsonValue::Null},
                                  {"content", QJsonObject{{"t", "encrypted"}, {"c", sealed}}},
                                  {"createdAt", 2'000'000 + n}};
        const QJsonObject update{
            {"id", QStringLiteral("u%1").arg(n)},
            {"seq", n},
            {"createdAt", 2'000'000 + n},
            {"body", QJsonObject{{"t", "new-message"}, {"sid", sid}, {"message", message}}}};
        state.ResumeTiming();
        client.sync->handleUpdate(update);
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_NewMessageInLongSession)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One iteration is one second of traffic: 100 activity events spread over `range(0)` sessions, then the clock
// moves on so that the two-second batches are handed to the store.
void BM_ActivitySecond(benchmark::State& state) {
    ::bench::ensureApplication("bench_sync");
    Client client;
    const int sessions = int(state.range(0));
    client.addSessions(sessions, std::nullopt);
    qint64 now = 10'000;
    for (int i = 0; i < sessions; ++i) // first sight of every session is handed on at once; warm it up
        client.sync->handleEphemeralUpdate(QJsonObject{{"type", "activity"},
                                                       {"id", QStringLiteral("s%1").arg(i)},
                                                       {"active", true},
                                                       {"activeAt", double(now)},
                                                       {"thinking", false}});
    int next = 0;
    for (auto _ : state) {
        for (int e = 0; e < 100; ++e) {
            now += 10;
            client.sync->handleEphemeralUpdate(
                QJsonObject{{"type", "activity"},
                            {"id", QStringLiteral("s%1").arg(next++ % sessions)},
                            {"active", true},
                            {"activeAt", double(now)},
                            {"thinking", false}});
        }
        client.clock.advanceBy(1000);
    }
}
// One fixed run: the set-up hands every session's first event on at once, which is slow and need not repeat.
BENCHMARK(BM_ActivitySecond)->Arg(2000)->Iterations(60)->Unit(benchmark::kMicrosecond);

} // namespace
