// One session's change among 2,000: how long from the store's update until the session list model has
// signalled the changed row, against the store applying the same change with no list attached (the floor,
// same run).
#include "../support/application.h"

#include "frame/session_list_model.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A store with no sync engine behind it: synced settings apply locally.
inline tandry::Storage::Hooks standalone() {
    tandry::Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

using namespace tandry;

namespace {

std::vector<Session> sessions(int count) {
    std::vector<Session> out;
    for (int i = 0; i < count; ++i) {
        Session s;
        const double at = 1'700'000'000'000.0 - i * 600'000.0;
        s.record = {{"id", QStringLiteral("s%1").arg(i)},
                    {"createdAt", at},
                    {"updatedAt", at},
                    {"active", i % 10 == 0},
                    {"activeAt", at},
                    {"seq", 1}};
        s.metadata = QJsonObject{{"path", QStringLiteral("/home/me/p%1").arg(i % 40)},
                                 {"machineId", QStringLiteral("m%1").arg(i % 3)},
                                 {"homeDir", "/home/me"}};
        out.push_back(s);
    }
    return out;
}

struct World {
    QTemporaryDir dir;
    KeyValueStore kv{dir.path(), "default"};
    Persistence persistence{kv};
    Storage storage{persistence, standalone()};
    explicit World(int count) {
        storage.applySessions(sessions(count));
        storage.applyReady();
    }
    // The same session's thinking flag, flipped: a change that moves nothing.
    Session next(int iteration) const {
        Session s = storage.state().sessions.value(QStringLiteral("s500"));
        s.thinking = iteration % 2 == 0;
        s.record.insert("seq", iteration + 2);
        return s;
    }
};

void BM_StoreOneSessionChange(benchmark::State& state) {
    bench::ensureApplication("bench_frame");
    World world(int(state.range(0)));
    int iteration = 0;
    for (auto _ : state) {
        const Session s = world.next(iteration++);
        QElapsedTimer timer;
        timer.start();
        world.storage.applySessions({s});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StoreOneSessionChange)->Arg(2'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SessionListOneSessionChange(benchmark::State& state) {
    bench::ensureApplication("bench_frame");
    World world(int(state.range(0)));
    frame::SessionListModel model(&world.storage);
    qint64 signalledAt = 0;
    QElapsedTimer timer;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
        if (signalledAt == 0)
            signalledAt = timer.nsecsElapsed();
    });
    int iteration = 0;
    qint64 total = 0;
    for (auto _ : state) {
        const Session s = world.next(iteration++);
        signalledAt = 0;
        timer.start();
        world.storage.applySessions({s});
        const qint64 done = timer.nsecsElapsed();
        if (signalledAt == 0)
            state.SkipWithError("the model did not signal the change");
        total += signalledAt;
        state.SetIterationTime(double(done) / 1e9);
    }
    // From the update to the model's signal, and the share of that the list adds over the store's own work.
    state.counters["update_to_signal_us"] = double(total) / 1e3 / double(std::max<int>(iteration, 1));
}
BENCHMARK(BM_SessionListOneSessionChange)->Arg(2'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
