// BM_SessionListStart/2000: the client's own work on the list of sessions at start, over a loopback server
// (on a thread of its own) answering a list of 2,000 sessions, each with its own sealed data key and
// metadata: the answer read, the records opened, the store's state made and the session list grouped into its
// rows. The server's answers themselves are not the client's work; what counts is the time the GUI thread
// spends (gui_thread_ms, its CPU time, so that other programs on the machine do not add to it), which decides
// how long the window cannot draw (the median of the starts). The opening runs on Qt's thread pool and is not
// in it; wall_ms is the whole, for reference.
#include "../support/application.h"

#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "frame/session_list_model.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/rest_peer.h"
#include "sync/resource_fetchers.h"
#include "sync/sync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

using namespace tandry;
using namespace tandry::testing;

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The loopback server on its own thread: the first read of the list is empty (the start the rig makes), every
// later one is `list`.
class Server {
public:
    Server() {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_peer = std::make_unique<RestPeer>();
                m_peer->onRequest(
                    [this](const RestPeer::Request& request) -> std::optional<RestPeer::Answer> {
                        if (!request.target.startsWith("/v1/sessions"))
                            return RestPeer::Answer{404, "{}"};
                        if (m_reads++ == 0)
                            return RestPeer::Answer{200, R"({"sessions":[]})"};
                        return RestPeer::Answer{200, m_list};
                    });
                m_endpoint = m_peer->endpoint();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Server() {
        QMetaObject::invokeMethod(
            &m_home, [this] { m_peer.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString endpoint() const { return m_endpoint; }
    // Set before the rig starts; read on the server's thread afterwards.
    void setList(QByteArray list) { m_list = std::move(list); }
    void restart() { m_reads = 0; }

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<RestPeer> m_peer;
    QString m_endpoint;
    QByteArray m_list;
    std::atomic<int> m_reads = 0;
};

// The server's answer listing `count` sessions for the account of `rig`, as the server keeps them: each with
// its own data key sealed for the account and metadata sealed with it, a tenth of them active, over 30
// projects and 3 machines.
QByteArray sessionList(const EngineRig& rig, int count) {
    QJsonArray sessions;
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < count; ++i) {
        QByteArray dataKey(32, '\0');
        for (int b = 0; b < 32; ++b)
            dataKey[b] = char((i * 31 + b * 7) & 0xff);
        const auto aes = std::shared_ptr<const Encryptor>(AES256Encryption::create(dataKey));
        const SessionEncryption sealing(QString(), aes, std::make_shared<EncryptionCache>());
        const QString metadata =
            sealing.encryptRaw(QJsonObject{{"name", QStringLiteral("Session %1").arg(i)},
                                           {"path", QStringLiteral("/home/me/p%1").arg(i % 30)},
                                           {"host", QStringLiteral("box%1").arg(i % 3)},
                                           {"machineId", QStringLiteral("m%1").arg(i % 3)},
                                           {"homeDir", "/home/me"}});
        const double at = now - double(i) * 600'000;
        sessions.append(QJsonObject{
            {"id", QStringLiteral("session-%1").arg(i)},
            {"seq", 3},
            {"createdAt", at},
            {"updatedAt", at},
            {"active", i % 10 == 0},
            {"activeAt", at},
            {"metadata", metadata},
            {"metadataVersion", 1},
            {"agentState", QJsonValue::Null},
            {"agentStateVersion", 0},
            {"dataEncryptionKey", encodeBase64(rig.sync->encryption()->encryptEncryptionKey(dataKey))}});
    }
    return QJsonDocument(QJsonObject{{"sessions", sessions}}).toJson(QJsonDocument::Compact);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs `task` to its end on the loop.
void runToEnd(QCoro::Task<> task) {
    bool ended = false;
    [](QCoro::Task<> task, bool& ended) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
        }
        ended = true;
    }(std::move(task), ended);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_SessionListStart(benchmark::State& state) {
    bench::ensureApplication("bench_session_list_start");
    const int count = int(state.range(0));
    Server server;
    QNetworkAccessManager network;
    // Each start over a folder of its own: nothing stored from an earlier one.
    std::unique_ptr<QTemporaryDir> folder;
    const auto makeRig = [&] {
        folder = std::make_unique<QTemporaryDir>();
        EngineRig::Options options;
        options.folder = folder->path();
        options.network = &network;
        options.serverUrl = server.endpoint();
        options.keychain = "TandryBenchSessionList";
        return std::make_unique<EngineRig>(options);
    };
    {
        const auto sealer = makeRig();
        sealer->start();
        server.setList(sessionList(*sealer, count));
    }
    std::vector<double> guiMs, wallMs;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.restart();
        auto rig = makeRig();
        rig->start();
        // The start's own (empty) read done: the store is ready and holds no session, as at a start.
        while (!rig->storage->isDataReady() || rig->sync->sessionsSync().isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        frame::SessionListModel list(rig->storage.get());
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        runToEnd(rig->sync->fetchers().fetchSessions());
        guiMs.push_back(threadCpuMs() - cpuBefore);
        wallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        rows = list.rowCount();
        if (int(rig->storage->state().sessions.size()) != count) {
            state.SkipWithError("the list was not applied");
            return;
        }
    }
    state.counters["gui_thread_ms"] = median(guiMs);
    state.counters["wall_ms"] = median(wallMs);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SessionListStart)->Arg(2'000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
