// A window left alone: frames it draws a second and the CPU it costs, on the session screen in the states
// where something on it moves (a call waiting for the user's consent with its pulsing mark, a running call
// with its spinner and clock, an agent thinking), on the thinking orb, and in the states where nothing may
// move at all (the window hidden or minimised, reduced motion, the moving row scrolled out of view). A call
// waiting for consent is also measured with the composer focused and left alone, shown and minimised: its
// caret blinks beside the pulsing marks, and stops in a minimised window.
// Counters per state, over a few seconds after the screen settles:
// - frames_per_second: frames the window swapped (QQuickWindow::frameSwapped). Goal: near zero; a status
//   pulse a few steps a second, the orb its own modest rate; 0 where nothing may move.
// - cpu_percent_of_core: the process's CPU time (every thread, the renderer's included) over the wall time;
//   cpu_percent_with_display_server adds the Xvfb's that shows the window, where there is one. Goal: at most
//   10 under software rendering; measure it under a display server
//   (QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software xvfb-run -a bench_idle_frames), the offscreen platform's
//   frames being nearly free. (Without a window manager a minimised window stays on the screen.)
#include "../support/gui_application.h"
#include "../support/opened_page.h"
#include "../support/session_page.h"

#include "encryption/encryption_cache.h"
#include "encryption/session_encryption.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "uicontext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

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

enum class Scene { Permission, RunningTool, Thinking, Orb };
enum class Setting { Shown, Hidden, Minimised, ReducedMotion, ScrolledAway, Focused, FocusedMinimised };

// The application root as the screen sees it: one session of `count` messages of the benchmarks' mix, the
// last call of which has no result yet, so it is running, or waiting for consent when `permission`.
class Client : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
public:
    Client(int count, bool permission, bool thinking)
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
        session.thinking = thinking;
        session.thinkingAt = thinking ? 1.0 : 0.0;
        const QString lastCall = QStringLiteral("toolu_%1").arg(count - 1);
        if (permission)
            session.agentState = QJsonObject{
                {"requests",
                 QJsonObject{{lastCall, QJsonObject{{"tool", "Bash"},
                                                    {"arguments", QJsonObject{{"command", "ctest"}}},
                                                    {"createdAt", 1700000000000.0}}}}}};
        store.applySessions({session});
        store.applyReady();
        store.applyMessages("s1", bench::openedPage(count));
    }
    QObject* storage() { return &store; }

private:
    QTemporaryDir dir;
    KeyValueStore kv;
    Persistence persistence;
    Storage store;
};

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The display server's CPU seconds so far, where it is an Xvfb of this display on this machine (what it
// spends putting our frames on the screen is the window's cost too); negative where there is none.
double displayServerCpuSeconds() {
    static const qint64 pid = [] {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return qint64(-1);
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            if (!args.isEmpty() && args[0].endsWith("Xvfb") && args.contains(display))
                return entry.toLongLong();
        }
        return qint64(-1);
    }();
    if (pid < 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `ms` as the program would, sleeping while nothing happens (a loop of
// processEvents() would itself keep a core busy).
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QObject* themeSingleton(QQmlEngine& engine) {
    const int id = qmlTypeId("Tandry.Ui", 1, 0, "Theme");
    return id >= 0 ? engine.singletonInstance<QObject*>(id) : nullptr;
}

void BM_IdleWindow(benchmark::State& state) {
    bench::ensureGuiApplication("bench_idle_frames");
    const auto scene = Scene(state.range(0));
    const auto setting = Setting(state.range(1));
    // 30 messages: the last one is a call with no result (29 messages of the mix end on a result).
    Client client(29, scene == Scene::Permission, scene == Scene::Thinking);
    for (auto _ : state) {
        QQuickView view;
        ui().install(*view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QObject* theme = themeSingleton(*view.engine());
        if (scene == Scene::Orb) {
            view.setSource(QUrl(QStringLiteral("qrc:/bench/session/idle/OrbScene.qml")));
        } else {
            view.setInitialProperties({{"routeParams", QVariantMap{{"id", "s1"}}},
                                       {"client", QVariant::fromValue<QObject*>(&client)}});
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Session/SessionScreen.qml")));
        }
        if (!view.rootObject()) {
            state.SkipWithError("the scene did not load");
            return;
        }
        view.resize(1000, 700);
        view.show();
        idleFor(1500); // the list placed, its rows made, the first frames drawn
        if (setting == Setting::Focused || setting == Setting::FocusedMinimised) {
            // Where a user leaves it after reading the request: the window active, the caret in the composer.
            view.requestActivate();
            auto* field = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("composerField"));
            auto* area = field ? field->property("textArea").value<QQuickItem*>() : nullptr;
            if (!area) {
                state.SkipWithError("no composer field");
                return;
            }
            area->forceActiveFocus();
            idleFor(300);
            if (!area->hasActiveFocus()) {
                state.SkipWithError("the composer did not take the focus");
                return;
            }
        }
        if (setting == Setting::ScrolledAway) {
            if (scene == Scene::Orb) {
                // Only the small orb, in a scroller, is moved out of sight; the big one hides with it.
                if (auto* big = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("bigOrb")))
                    big->setVisible(false);
                if (auto* scroller = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("scroller")))
                    scroller->setProperty("contentY", 400);
            } else if (auto* list = view.rootObject()->property("chatList").value<QQuickItem*>()) {
                // The newest rows (the moving ones) below the view, still made in its cache.
                list->setProperty("contentY", list->property("contentY").toDouble() - list->height());
            }
        } else if (setting == Setting::ReducedMotion && theme) {
            // Set once the screen is up: the desktop's own setting is read while it starts.
            theme->setProperty("reducedMotion", true);
        } else if (setting == Setting::Hidden) {
            view.hide();
        } else if (setting == Setting::Minimised || setting == Setting::FocusedMinimised) {
            view.showMinimized();
        }
        idleFor(800);
        int frames = 0;
        const auto counting =
            QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; });
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = processCpuSeconds();
        const double serverStart = displayServerCpuSeconds();
        idleFor(3000);
        const double cpu = processCpuSeconds() - cpuStart;
        const double serverCpu = displayServerCpuSeconds() - serverStart;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        QObject::disconnect(counting);
        state.SetIterationTime(seconds);
        state.counters["frames_per_second"] = double(frames) / seconds;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        if (serverStart >= 0)
            state.counters["cpu_percent_with_display_server"] = 100.0 * (cpu + serverCpu) / seconds;
        if (theme)
            theme->setProperty("reducedMotion", false);
    }
    static const char* const scenes[] = {"permission", "running_tool", "thinking", "orb"};
    static const char* const settings[] = {"shown",
                                           "hidden",
                                           "minimised",
                                           "reduced_motion",
                                           "scrolled_away",
                                           "composer_focused",
                                           "composer_focused_minimised"};
    state.SetLabel(std::string(scenes[state.range(0)]) + "/" + settings[state.range(1)]);
}

void idleStates(benchmark::internal::Benchmark* b) {
    for (int scene = 0; scene < 4; ++scene)
        for (int setting = 0; setting < 5; ++setting)
            b->Args({scene, setting});
    for (auto setting : {Setting::Focused, Setting::FocusedMinimised})
        b->Args({int(Scene::Permission), int(setting)});
}
BENCHMARK(BM_IdleWindow)->Apply(idleStates)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_idle_frames.moc"
