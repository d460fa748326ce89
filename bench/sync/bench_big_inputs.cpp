// Big inputs, each measured beside a floor taken in the same run (report the ratio): a git status of 10 000
// changed files, file search over 50 000 paths as the user types, and a new agent message in a session of
// 10 000 messages including the REST re-read of the whole list that the engine does after it.

#include "../support/application.h"

#include "bench_records.h"
#include "connection/http.h"
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/scripted_http_server.h"
#include "support/virtual_scheduler.h"
#include "sync/file_search.h"
#include "sync/git_status.h"
#include "sync/sync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

using namespace tandry;
using tandry::bench::agentLine;
using tandry::bench::tokenFor;

namespace {

// ---- git status of 10 000 changed files ----

// Every fifth file is staged and changed again, so the "only when not already there" rules are exercised.
QString porcelainOf(int files) {
    QString out = QStringLiteral("# branch.oid 0123abcd\n# branch.head main\n# branch.upstream origin/main\n"
                                 "# branch.ab +1 -2\n");
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("src/module%1/file%2.cpp").arg(i / 100).arg(i);
        const QString xy = i % 5 == 0 ? QStringLiteral("MM") : QStringLiteral(".M");
        out += QStringLiteral("1 %1 N... 100644 100644 100644 0123abcd 4567ef01 %2\n").arg(xy, path);
    }
    return out;
}

void BM_PorcelainStatus(benchmark::State& state) {
    const QString output = porcelainOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parsePorcelainV2(output).modified.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PorcelainStatus)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// Floor: cutting the same output into lines and looking at each once.
void BM_PorcelainFloor(benchmark::State& state) {
    const QString output = porcelainOf(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString& line : output.split(u'\n'))
            total += line.size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PorcelainFloor)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- file search over 50 000 paths, one keystroke at a time ----

QString listingOf(int files) {
    QStringList lines;
    for (int i = 0; i < files; ++i)
        lines << QStringLiteral("packages/pkg%1/src/components/widget%2/Component%3.tsx")
                     .arg(i / 1000)
                     .arg(i / 50)
                     .arg(i);
    return lines.join(u'\n');
}

const QStringList kKeystrokes{"c",      "co",      "com",      "comp",      "compo",
                              "compon", "compone", "componen", "component", "component4"};

// One iteration: the composer's search (5 results) for each prefix of a typed word; the time per keystroke is
// the reported time divided by the number of keystrokes (the "keystroke" counter).
void BM_FileSearchTyping(benchmark::State& state) {
    FileIndex index;
    index.setItems(fileItemsFromListing(listingOf(int(state.range(0)))));
    for (auto _ : state) {
        for (const QString& query : kKeystrokes)
            benchmark::DoNotOptimize(index.search(query, 5).size());
    }
    state.counters["keystroke"] =
        benchmark::Counter(double(kKeystrokes.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["items"] = double(index.items().size());
}
BENCHMARK(BM_FileSearchTyping)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: a case-insensitive substring test of each keystroke's text against every path.
void BM_FileSearchFloor(benchmark::State& state) {
    const QList<FileItem> items = fileItemsFromListing(listingOf(int(state.range(0))));
    QStringList lower;
    for (const auto& item : items)
        lower << item.fullPath.toLower();
    for (auto _ : state) {
        for (const QString& query : kKeystrokes) {
            int hits = 0;
            for (const QString& path : lower)
                hits += path.contains(query) ? 1 : 0;
            benchmark::DoNotOptimize(hits);
        }
    }
}
BENCHMARK(BM_FileSearchFloor)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a new message in a 10 000-message session, with the REST re-read ----

QJsonObject serverRecord(const SessionEncryption& encryptor, const QString& id, int seq) {
    return QJsonObject{
        {"id", id},
        {"seq", seq},
        {"localId", QJsonValue::Null},
        {"content", QJsonObject{{"t", "encrypted"},
                                {"c", encryptor.encryptRawRecord(agentLine("u-" + id, "line " + id))}}},
        {"createdAt", 1000 + seq}};
}

// An engine whose REST calls reach a loopback server that answers every messages read with the same list.
struct LongSession {
    static constexpr int kReads = 1000; // answers scripted (an iteration uses one)
    testing::VirtualScheduler clock;
    testing::ScriptedHttpServer server;
    testing::EngineRig rig{[this] {
        testing::EngineRig::Options options;
        options.serverUrl = server.endpoint();
        options.clock = &clock;
        options.channelOnClock = true;
        options.keychain = "TandryBench";
        options.account = "bench";
        return options;
    }()};
    Storage& storage = *rig.storage;
    Sync* const sync = rig.sync.get();
    std::shared_ptr<SessionEncryption> encryptor;
    QByteArray listBody;

    explicit LongSession(int messages) {
        server.script({}); // the start-up fetches get "{}"
        rig.start();
        QCoro::waitFor(sync->awaitIdle());

        sync->encryption()->initializeSessions({{"s0", SecureBytes(QByteArray(32, 'k'))}});
        encryptor = sync->encryption()->getSessionEncryption("s0");
        Session session;
        session.record = {{"id", "s0"},     {"seq", 1},       {"createdAt", 1},
                          {"updatedAt", 1}, {"active", true}, {"activeAt", 1}};
        storage.applySessions({session});
        QJsonArray records; // newest first, as the server sends them
        for (int i = messages - 1; i >= 0; --i)
            records.append(serverRecord(*encryptor, QStringLiteral("h%1").arg(i), i + 1));
        listBody = QJsonDocument(QJsonObject{{"messages", records}}).toJson(QJsonDocument::Compact);
        server.script(QList<ScriptedAnswer>(kReads, ScriptedAnswer{200, listBody}));
        sync->resyncSessionMessages("s0"); // the first read opens all of them, once
        QCoro::waitFor(sync->awaitMessages("s0"));
    }
    using ScriptedAnswer = testing::ScriptedHttpServer::Answer;
};

void BM_NewMessageWithReread(benchmark::State& state) {
    ::bench::ensureApplication("bench_big_inputs");
    LongSession session(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        const QString id = QStringLiteral("new%1").arg(n);
        const QJsonObject update{
            {"id", "u" + id},
            {"seq", n},
            {"createdAt", 2'000'000 + n},
            {"body", QJsonObject{{"t", "new-message"},
                                 {"sid", "s0"},
                                 {"message", serverRecord(*session.encryptor, id, 20000 + n)}}}};
        state.ResumeTiming();
        session.sync->handleUpdate(update);
        QCoro::waitFor(session.sync->awaitUpdates());
        QCoro::waitFor(session.sync->awaitMessages("s0"));
    }
    state.counters["rows"] = double(session.storage.sessionMessages("s0")->messages.items().size());
    state.counters["bodyMB"] = double(session.listBody.size()) / 1e6;
}
BENCHMARK(BM_NewMessageWithReread)->Arg(10000)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: the same re-read's transfer alone (one loopback GET of the list, no parsing).
void BM_NewMessageRereadFloor(benchmark::State& state) {
    ::bench::ensureApplication("bench_big_inputs");
    LongSession session(int(state.range(0)));
    QNetworkAccessManager network;
    for (auto _ : state) {
        HttpRequest request;
        request.url = serverUrl(session.server.endpoint(), "/v1/sessions/s0/messages");
        benchmark::DoNotOptimize(QCoro::waitFor(sendHttp(&network, request)).body.size());
    }
}
BENCHMARK(BM_NewMessageRereadFloor)->Arg(10000)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
