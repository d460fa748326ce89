// The session screen over a store that already holds the session's messages (the realistic mix of the store
// benchmark: prompts, assistant turns with a tool call, 2 KB tool results):
// - BM_OpenSessionScreen/100 and /10000: time from loading the screen to its first frame with the message
// list
//   drawn, and the resident memory it added. The 100-message run is the floor: compare the two in the same
//   run (time ratio goal at most 1.5, memory at most 40 MB more), since only the rows in view are made.
// - BM_ScrollSessionScreen/10000: the list scrolled from the newest message to the oldest one screen at a
//   time; worst_frame_ms is the longest single step (layout, new rows, render) under the renderer in use,
//   beside the median and the 95th percentile. The floor is the same screen and session drawn with a plain
//   card per message (bench/session/floor/), scrolled in the same run: ratio_to_floor compares the median
//   frames in the GUI thread's CPU time (robust on a busy machine), wall_ratio_to_floor the wall-clock
//   medians, total_ratio_to_floor the whole scroll.
// - BM_ReplyBurst/2000: 2,000 short replies arrived at once and taken into the open session's store one per
//   turn of the event loop, as the channel takes a burst; last_shown_after_burst_s is the time from the
//   burst's end to the frame that draws the last reply. The floor is the same burst taken by a store that no
//   screen shows, in the same run (ratio_to_store_alone).
// Run offscreen (QT_QPA_PLATFORM=offscreen, the default here) or on a display, optimised with
// scripts/bench.sh.
#include "../support/gui_application.h"
#include "../support/opened_page.h"
#include "../support/resident_memory.h"
#include "../support/session_page.h"
#include "../support/voice_stream.h"

#include "encryption/encryption_cache.h"
#include "encryption/session_encryption.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "uicontext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_MarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_DiffPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_ComposerPlugin)

using namespace tandry;

namespace {

UiContext& ui() {
    static FixedThemeSettings settings{QStringLiteral("light")};
    static UiContext context(settings);
    return context;
}

// The application root as the screen sees it: a store holding one session with `count` messages.
class Client : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
public:
    explicit Client(int count)
        : kv(dir.path(), QStringLiteral("default"))
        , persistence(kv)
        , store(persistence, [] {
            Storage::Hooks hooks;
            hooks.standalone = true;
            return hooks;
        }()) {
        Session session;
        session.record = {{"id", "s1"}, {"createdAt", 1700000000000.0}, {"active", true}, {"activeAt", 1.0}};
        session.metadata =
            QJsonObject{{"path", "/home/me/parser"}, {"homeDir", "/home/me"}, {"host", "studio"}};
        store.applySessions({session});
        store.applyReady();
        store.applyMessages("s1", bench::openedPage(count));
    }
    QObject* storage() { return &store; }
    Storage& storeRef() { return store; }

private:
    QTemporaryDir dir;
    KeyValueStore kv;
    Persistence persistence;
    Storage store;
};

// The median of a few runs' figures.
double middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QQuickItem* chatList(QQuickView& view) {
    return view.rootObject() ? view.rootObject()->property("chatList").value<QQuickItem*>() : nullptr;
}

// Loads the screen and waits until a frame with the message list in it has been shown; its milliseconds.
double openToFirstFrame(QQuickView& view, Client& client) {
    QElapsedTimer timer;
    timer.start();
    bool listShown = false;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        QQuickItem* list = chatList(view);
        listShown = list && list->property("count").toInt() > 0;
    });
    view.setInitialProperties(
        {{"routeParams", QVariantMap{{"id", "s1"}}}, {"client", QVariant::fromValue<QObject*>(&client)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Session/SessionScreen.qml")));
    view.resize(1000, 800);
    view.show();
    QElapsedTimer limit;
    limit.start();
    while (!listShown && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The message rows that exist in the list (made for the view and its cache), not the whole session.
int rowsMade(QQuickItem* list) {
    int rows = 0;
    if (list)
        for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems())
            rows += child->property("messageId").isValid() ? 1 : 0;
    return rows;
}

void prepareView(QQuickView& view) {
    ui().install(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
}

// Opens a small session once, so that compiling the screen's files and loading fonts count against neither
// run.
void warmUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Client client(10);
    QQuickView view;
    prepareView(view);
    openToFirstFrame(view, client);
}

void BM_OpenSessionScreen(benchmark::State& state) {
    bench::ensureGuiApplication("bench_session_screen");
    warmUp();
    for (auto _ : state) {
        state.PauseTiming();
        Client client(int(state.range(0))); // the store is filled before the clock starts
        const double before = bench::residentMegabytes();
        state.ResumeTiming();
        QQuickView view;
        prepareView(view);
        const double ms = openToFirstFrame(view, client);
        state.SetIterationTime(ms / 1000);
        state.counters["rss_growth_mb"] = bench::residentMegabytes() - before;
        state.counters["rows_made"] = rowsMade(chatList(view));
    }
}
BENCHMARK(BM_OpenSessionScreen)
    ->Arg(100)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Draws every message with the plain card instead of the real one: the floor the cards are measured against.
class PlainCards : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType type) override {
        if (type == QmlFile && url.path().endsWith(QLatin1String("/Tandry/Cards/MessageView.qml")))
            return QUrl(QStringLiteral("qrc:/bench/session/floor/PlainMessageView.qml"));
        return url;
    }
};

struct ScrollRun {
    std::vector<double> frames;    // wall milliseconds per step, sorted
    std::vector<double> cpuFrames; // the GUI thread's CPU milliseconds per step, sorted
    double totalMs = 0;
    int worstStep = 0;
    double rssGrowthMb = 0;
    int rowsMade = 0;
    bool shown = false;

    double median() const { return frames.empty() ? 0 : frames[frames.size() / 2]; }
    double p95() const { return frames.empty() ? 0 : frames[size_t(double(frames.size() - 1) * 0.95)]; }
    double worst() const { return frames.empty() ? 0 : frames.back(); }
    double cpuMedian() const { return cpuFrames.empty() ? 0 : cpuFrames[cpuFrames.size() / 2]; }
};

// Opens the screen over the session and scrolls it from the newest message to the oldest one screen at a
// time, each step waited for until its frame is shown.
ScrollRun scrollEndToEnd(Client& client, bool plainCards) {
    ScrollRun run;
    PlainCards plain;
    QQuickView view;
    if (plainCards)
        view.engine()->addUrlInterceptor(&plain);
    prepareView(view);
    openToFirstFrame(view, client);
    QQuickItem* list = chatList(view);
    if (!list)
        return run;
    run.shown = true;
    // Let the rows settle and the list stop holding the newest end before the clock starts.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double before = bench::residentMegabytes();
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // Scrolled by hand, the list stops holding the newest end while its first rows settle.
    list->setProperty("settling", false);
    std::vector<double> frames, cpuFrames;
    QElapsedTimer step;
    bool swapped = false;
    const auto connection =
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    while (!list->property("atYBeginning").toBool() && frames.size() < 100000) {
        step.start();
        const double cpuStart = bench::threadCpuNanoseconds();
        swapped = false;
        list->setProperty("contentY", list->property("contentY").toDouble() - list->height());
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // What a running event loop does between frames: the rows scrolled away are deleted for good.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double ms = double(step.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        cpuFrames.push_back((bench::threadCpuNanoseconds() - cpuStart) / 1e6);
        run.totalMs += ms;
    }
    QObject::disconnect(connection);
    if (plainCards)
        view.engine()->removeUrlInterceptor(&plain);
    run.worstStep = int(std::max_element(frames.begin(), frames.end()) - frames.begin());
    std::sort(frames.begin(), frames.end());
    std::sort(cpuFrames.begin(), cpuFrames.end());
    run.frames = std::move(frames);
    run.cpuFrames = std::move(cpuFrames);
    run.rssGrowthMb = bench::residentMegabytes() - before;
    run.rowsMade = rowsMade(list);
    return run;
}

// Each iteration scrolls the session end to end twice, with plain cards (the floor) and with the real ones,
// in alternating order, so that both see the same machine.
void BM_ScrollSessionScreen(benchmark::State& state) {
    bench::ensureGuiApplication("bench_session_screen");
    warmUp();
    Client client(int(state.range(0)));
    std::vector<double> realMedians, floorMedians, realP95, floorP95, realTotals, floorTotals, realCpu,
        floorCpu;
    ScrollRun last;
    int iteration = 0;
    for (auto _ : state) {
        ScrollRun floor, real;
        if (iteration++ % 2 == 0) {
            floor = scrollEndToEnd(client, true);
            real = scrollEndToEnd(client, false);
        } else {
            real = scrollEndToEnd(client, false);
            floor = scrollEndToEnd(client, true);
        }
        if (!real.shown || !floor.shown) {
            state.SkipWithError("the message list never showed");
            return;
        }
        state.SetIterationTime(real.totalMs / 1000);
        realMedians.push_back(real.median());
        floorMedians.push_back(floor.median());
        realP95.push_back(real.p95());
        floorP95.push_back(floor.p95());
        realTotals.push_back(real.totalMs);
        realCpu.push_back(real.cpuMedian());
        floorCpu.push_back(floor.cpuMedian());
        floorTotals.push_back(floor.totalMs);
        last = std::move(real);
    }
    state.counters["median_frame_ms"] = middle(realMedians);
    state.counters["p95_frame_ms"] = middle(realP95);
    state.counters["floor_median_frame_ms"] = middle(floorMedians);
    state.counters["floor_p95_frame_ms"] = middle(floorP95);
    // The real cards' median frame against the plain cards' in the same run, in the GUI thread's CPU time
    // (which other processes on a busy machine do not stretch); the wall-clock ratios beside it.
    state.counters["cpu_median_frame_ms"] = middle(realCpu);
    state.counters["floor_cpu_median_frame_ms"] = middle(floorCpu);
    state.counters["ratio_to_floor"] = middle(realCpu) / std::max(middle(floorCpu), 1e-9);
    state.counters["wall_ratio_to_floor"] = middle(realMedians) / std::max(middle(floorMedians), 1e-9);
    state.counters["total_ratio_to_floor"] = middle(realTotals) / std::max(middle(floorTotals), 1e-9);
    // The slow frames against the floor's 95th percentile: p95 at most 1.5 times it, none over 3 times it.
    state.counters["p95_ratio_to_floor_p95"] = middle(realP95) / std::max(middle(floorP95), 1e-9);
    state.counters["worst_ratio_to_floor_p95"] = last.worst() / std::max(middle(floorP95), 1e-9);
    state.counters["worst_frame_ms"] = last.worst();
    state.counters["worst_frame_step"] = last.worstStep;
    state.counters["frames"] = double(last.frames.size());
    state.counters["rss_growth_mb"] = last.rssGrowthMb;
    state.counters["rows_made"] = last.rowsMade;
}
BENCHMARK(BM_ScrollSessionScreen)->Arg(10'000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same scroll while a voice conversation streams audio both ways (a microphone chunk out and the agent's
// speech in every 100 ms, over the program's conversation client and microphone thread, against a voice
// service on loopback), against the scroll without it in the same run, in alternating order: ratio_to_floor
// compares the GUI thread's median CPU per frame, so audio work must stay off the frames.
void BM_ScrollSessionScreenWithVoice(benchmark::State& state) {
    bench::ensureGuiApplication("bench_session_screen");
    warmUp();
    Client client(int(state.range(0)));
    std::vector<double> voiceCpu, quietCpu, voiceP95, quietP95, voiceMedians, quietMedians;
    double heardPerSecond = 0;
    double spokenPerSecond = 0;
    int iteration = 0;
    const auto streaming = [&](ScrollRun& run) {
        bench::VoiceStream voice;
        if (!voice.start())
            return false;
        const int heard = voice.heard();
        const int spoken = voice.spoken();
        run = scrollEndToEnd(client, false);
        heardPerSecond = (voice.heard() - heard) * 1000.0 / std::max(run.totalMs, 1.0);
        spokenPerSecond = (voice.spoken() - spoken) * 1000.0 / std::max(run.totalMs, 1.0);
        return true;
    };
    for (auto _ : state) {
        ScrollRun quiet, voice;
        bool streamed = true;
        if (iteration++ % 2 == 0) {
            quiet = scrollEndToEnd(client, false);
            streamed = streaming(voice);
        } else {
            streamed = streaming(voice);
            quiet = scrollEndToEnd(client, false);
        }
        if (!streamed) {
            state.SkipWithError("the voice conversation never streamed");
            return;
        }
        if (!voice.shown || !quiet.shown) {
            state.SkipWithError("the message list never showed");
            return;
        }
        state.SetIterationTime(voice.totalMs / 1000);
        voiceCpu.push_back(voice.cpuMedian());
        quietCpu.push_back(quiet.cpuMedian());
        voiceP95.push_back(voice.p95());
        quietP95.push_back(quiet.p95());
        voiceMedians.push_back(voice.median());
        quietMedians.push_back(quiet.median());
    }
    state.counters["cpu_median_frame_ms"] = middle(voiceCpu);
    state.counters["floor_cpu_median_frame_ms"] = middle(quietCpu);
    state.counters["ratio_to_floor"] = middle(voiceCpu) / std::max(middle(quietCpu), 1e-9);
    state.counters["wall_ratio_to_floor"] = middle(voiceMedians) / std::max(middle(quietMedians), 1e-9);
    state.counters["p95_ratio_to_floor_p95"] = middle(voiceP95) / std::max(middle(quietP95), 1e-9);
    // The audio really flowed during the scroll: about ten chunks a second each way.
    state.counters["mic_chunks_per_s"] = heardPerSecond;
    state.counters["agent_chunks_per_s"] = spokenPerSecond;
}
BENCHMARK(BM_ScrollSessionScreenWithVoice)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The burst, all arrived at once, taken by the channel one reply per turn of the event loop (frames drawn
// between them as they fall due), until the store has them all and, when `view` shows the session, a frame
// draws the last of them. Its seconds from the burst's end, or a negative number when it never shows.
double takeBurst(Storage& store, const std::vector<NormalizedMessage>& replies, QQuickView* view) {
    int taken = 0;
    QTimer channel;
    channel.setInterval(0);
    QObject::connect(&channel, &QTimer::timeout, &channel, [&] {
        if (taken == int(replies.size()))
            return channel.stop();
        store.applyMessages(QStringLiteral("s1"), {replies[std::size_t(taken)]});
        ++taken;
    });
    channel.start();
    const int total = int(replies.size());
    bool lastDrawn = false;
    QMetaObject::Connection connection;
    if (view)
        connection = QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] {
            QQuickItem* list = chatList(*view);
            if (taken < total || !list)
                return;
            // The reducer names the messages it makes: the last reply is the session's newest message now.
            const QString lastId = store.sessionMessages(QStringLiteral("s1"))->messages.at(0)->id;
            for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
                if (row->isVisible() && row->property("messageId").toString() == lastId)
                    lastDrawn = true;
        });
    QElapsedTimer timer;
    timer.start();
    while ((view ? !lastDrawn : taken < total) && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return (view ? lastDrawn : taken == total) ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

// Each iteration takes the burst twice, into a store alone (the floor) and into one whose session is open.
void BM_ReplyBurst(benchmark::State& state) {
    bench::ensureGuiApplication("bench_session_screen");
    warmUp();
    const auto replies = bench::openedReplies(100, int(state.range(0)));
    std::vector<double> shown, alone;
    for (auto _ : state) {
        {
            Client client(100);
            alone.push_back(takeBurst(client.storeRef(), replies, nullptr));
        }
        Client client(100);
        QQuickView view;
        prepareView(view);
        openToFirstFrame(view, client);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 700)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        shown.push_back(takeBurst(client.storeRef(), replies, &view));
        if (shown.back() < 0 || alone.back() < 0) {
            state.SkipWithError("the last reply never showed");
            return;
        }
        state.SetIterationTime(shown.back());
    }
    state.counters["last_shown_after_burst_s"] = middle(shown);
    state.counters["store_alone_s"] = middle(alone);
    state.counters["ratio_to_store_alone"] = middle(shown) / std::max(middle(alone), 1e-9);
}
BENCHMARK(BM_ReplyBurst)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_session_screen.moc"
