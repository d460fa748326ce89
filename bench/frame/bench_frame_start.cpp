// The first frame of the signed-in main view over 2,000 sessions, against a bare Qt Quick window measured in
// the same run: time to the first frame, and resident memory growth after it. Run offscreen
// (QT_QPA_PLATFORM=offscreen) or on a display.
#include "../support/gui_application.h"
#include "../support/resident_memory.h"

#include "frame/navigator.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "uicontext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)

namespace {

// A store with no sync engine behind it: synced settings apply locally.
inline tandry::Storage::Hooks standalone() {
    tandry::Storage::Hooks hooks;
    hooks.standalone = true;
    return hooks;
}

// The application root as the frame sees it, signed in over a store of `count` sessions.
class Client : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)
public:
    explicit Client(int count)
        : kv(dir.path(), QStringLiteral("default"))
        , persistence(kv)
        , store(persistence, standalone()) {
        std::vector<tandry::Session> sessions;
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < count; ++i) {
            tandry::Session s;
            const double at = now - i * 600'000.0;
            s.record = {{"id", QStringLiteral("s%1").arg(i)},
                        {"createdAt", at},
                        {"updatedAt", at},
                        {"active", i % 20 == 0},
                        {"activeAt", at}};
            s.metadata = QJsonObject{{"path", QStringLiteral("/home/me/p%1").arg(i % 30)},
                                     {"homeDir", "/home/me"},
                                     {"machineId", QStringLiteral("m%1").arg(i % 3)}};
            sessions.push_back(s);
        }
        store.applySessions(sessions);
        store.applyReady();
    }
    QObject* storage() { return &store; }
    QObject* navigator() { return &nav; }
    bool signedIn() const { return true; }

private:
    QTemporaryDir dir;
    tandry::KeyValueStore kv;
    tandry::Persistence persistence;
    tandry::Storage store;
    tandry::frame::Navigator nav;
};

// Shows the view and waits for its first frame; returns the milliseconds it took.
double firstFrame(QQuickView& view, const std::function<void()>& load) {
    QElapsedTimer timer;
    timer.start();
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    load();
    view.resize(1280, 800);
    view.show();
    QElapsedTimer limit;
    limit.start();
    while (!swapped && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

tandry::UiContext& ui() {
    static tandry::FixedThemeSettings settings{QStringLiteral("light")};
    static tandry::UiContext context(settings);
    return context;
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
    bench::ensureGuiApplication("bench_frame_start");
    for (auto _ : state) {
        const double before = bench::residentMegabytes();
        QQuickView view;
        const double ms = firstFrame(view, [&] {
            view.setSource(QUrl(QStringLiteral("data:text/plain,")));
            view.setColor(Qt::white);
        });
        state.SetIterationTime(ms / 1000);
        state.counters["rss_growth_mb"] = bench::residentMegabytes() - before;
    }
}
BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MainViewFirstFrame(benchmark::State& state) {
    bench::ensureGuiApplication("bench_frame_start");
    for (auto _ : state) {
        const double before = bench::residentMegabytes();
        QQuickView view;
        ui().install(*view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The store is filled before the clock starts: the program's own start reads it from the server
        // later.
        auto* client = new Client(int(state.range(0)));
        client->setParent(&view);
        const double ms = firstFrame(view, [&] {
            view.setInitialProperties({{"client", QVariant::fromValue<QObject*>(client)}});
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Frame/AppFrame.qml")));
        });
        state.SetIterationTime(ms / 1000);
        state.counters["rss_growth_mb"] = bench::residentMegabytes() - before;
    }
}
BENCHMARK(BM_MainViewFirstFrame)->Arg(2'000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_frame_start.moc"
