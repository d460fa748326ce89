// The session screen over a store that already holds the session's messages (the realistic mix of the store
// benchmark: prompts, assistant turns with a tool call, 2 KB tool results):
// - BM_OpenSessionScreen/100 and /10000: time from loading the screen to its first frame with the message
// list
//   drawn, and the resident memory it added. The 100-message run is the floor: compare the two in the same
//   run (time ratio goal at most 1.5, memory at most 40 MB more), since only the rows in view are made.
// - BM_ScrollSessionScreen/10000: the list scrolled from the newest message to the oldest one screen at a
//   time; worst_frame_ms is the longest single step (layout, new rows, render) under the renderer in use,
//   beside the median and the 95th percentile.
// Run offscreen (QT_QPA_PLATFORM=offscreen, the default here) or on a display, optimised with
// scripts/bench.sh.
#include "../support/session_page.h"

#include "encryption/encryption_cache.h"
#include "encryption/session_encryption.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "uicontext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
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

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_session_screen";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    static QGuiApplication app(argc, argv);
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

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
        const bench::Page page = bench::makePage(count);
        const SessionEncryption encryption("s1", AES256Encryption::create(bench::dataKey),
                                           std::make_shared<EncryptionCache>());
        std::vector<NormalizedMessage> messages;
        for (auto& opened : encryption.openMessages(page.serverMessages))
            if (opened && opened->message)
                messages.push_back(std::move(*opened->message));
        store.applyMessages("s1", messages);
    }
    QObject* storage() { return &store; }

private:
    QTemporaryDir dir;
    KeyValueStore kv;
    Persistence persistence;
    Storage store;
};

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
    ensureApplication();
    warmUp();
    for (auto _ : state) {
        state.PauseTiming();
        Client client(int(state.range(0))); // the store is filled before the clock starts
        const double before = residentMegabytes();
        state.ResumeTiming();
        QQuickView view;
        prepareView(view);
        const double ms = openToFirstFrame(view, client);
        state.SetIterationTime(ms / 1000);
        state.counters["rss_growth_mb"] = residentMegabytes() - before;
        state.counters["rows_made"] = rowsMade(chatList(view));
    }
}
BENCHMARK(BM_OpenSessionScreen)
    ->Arg(100)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ScrollSessionScreen(benchmark::State& state) {
    ensureApplication();
    Client client(int(state.range(0)));
    QQuickView view;
    prepareView(view);
    openToFirstFrame(view, client);
    QQuickItem* list = chatList(view);
    if (!list) {
        state.SkipWithError("the message list never showed");
        return;
    }
    for (auto _ : state) {
        const double before = residentMegabytes();
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        // Scrolled by hand, the list stops holding the newest end while its first rows settle.
        list->setProperty("settling", false);
        std::vector<double> frames;
        double total = 0;
        int steps = 0;
        QElapsedTimer step;
        bool swapped = false;
        const auto connection =
            QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
        // One screen at a time towards the oldest message, each step waited for until its frame is shown.
        while (!list->property("atYBeginning").toBool() && steps < 100000) {
            step.start();
            swapped = false;
            list->setProperty("contentY", list->property("contentY").toDouble() - list->height());
            while (!swapped)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // What a running event loop does between frames: the rows scrolled away are deleted for good.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const double ms = double(step.nsecsElapsed()) / 1e6;
            frames.push_back(ms);
            total += ms;
            ++steps;
        }
        QObject::disconnect(connection);
        state.SetIterationTime(total / 1000);
        state.counters["worst_frame_step"] =
            double(std::max_element(frames.begin(), frames.end()) - frames.begin());
        std::sort(frames.begin(), frames.end());
        state.counters["worst_frame_ms"] = frames.empty() ? 0 : frames.back();
        state.counters["p95_frame_ms"] =
            frames.empty() ? 0 : frames[size_t(double(frames.size() - 1) * 0.95)];
        state.counters["median_frame_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
        state.counters["frames"] = steps;
        state.counters["rss_growth_mb"] = residentMegabytes() - before;
        state.counters["rows_made"] = rowsMade(list);
    }
}
BENCHMARK(BM_ScrollSessionScreen)->Arg(10'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_session_screen.moc"
