// BM_RecentSessionsRefresh/2000: the store refreshing all 2,000 sessions (each given again, one of them newly
// updated) while the recent-sessions screen (/session/recent) is open, until the screen's next frame; in the
// same iteration the same refresh with no screen open is the floor. ratio_to_floor compares the two: the
// screen builds the rows once per refresh and redraws only those that changed, so the goal is a ratio of at
// most 4 (a rebuild of every row for each updated session made it hundreds).
#include "../support/gui_application.h"
#include "../support/standalone_store.h"

#include "uicontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tandry_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_TextPlugin)
Q_IMPORT_QML_PLUGIN(Tandry_SessionPlugin)

using namespace tandry;

namespace {

UiContext& ui() {
    static FixedThemeSettings settings{QStringLiteral("light")};
    static UiContext context(settings);
    return context;
}

std::vector<Session> sessions(int count, qint64 now, int seq) {
    std::vector<Session> out;
    for (int i = 0; i < count; ++i) {
        Session s;
        const double at = double(now - qint64(i) * 600'000);
        s.record = {{"id", QStringLiteral("s%1").arg(i)},
                    {"createdAt", at},
                    {"updatedAt", at},
                    {"active", i % 10 == 0},
                    {"activeAt", at},
                    {"seq", seq}};
        s.metadata =
            QJsonObject{{"path", QStringLiteral("/home/me/p%1").arg(i % 40)}, {"homeDir", "/home/me"}};
        out.push_back(s);
    }
    // One session was worked on since the last refresh: it moves to the top.
    out[std::size_t(count / 2)].record.insert("updatedAt", double(now + seq));
    return out;
}

// The application root as the screen sees it.
class Client : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* storage READ storage CONSTANT)
public:
    bench::StandaloneStore store;
    QObject* storage() { return &store.storage; }
};

// Refreshes the store and waits for the view's next frame (none when there is no view); its milliseconds.
double refresh(Client& client, QQuickView* view, int count, qint64 now, int seq) {
    const std::vector<Session> next = sessions(count, now, seq);
    bool swapped = false;
    QMetaObject::Connection connection;
    if (view)
        connection = QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    client.store.storage.applySessions(next);
    QCoreApplication::processEvents();
    if (view) {
        view->update();
        QElapsedTimer limit;
        limit.start();
        while (!swapped && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(connection);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_RecentSessionsRefresh(benchmark::State& state) {
    bench::ensureGuiApplication("bench_recent_sessions");
    const int count = int(state.range(0));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Client open, closed;
    open.store.storage.applySessions(sessions(count, now, 1));
    open.store.storage.applyReady();
    closed.store.storage.applySessions(sessions(count, now, 1));
    closed.store.storage.applyReady();

    QQuickView view;
    ui().install(*view.engine());
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{"client", QVariant::fromValue<QObject*>(&open)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tandry/Session/SessionHistoryScreen.qml")));
    view.resize(1000, 800);
    view.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    int seq = 2;
    std::vector<double> screen, floor;
    for (auto _ : state) {
        const double withScreen = refresh(open, &view, count, now, seq);
        const double without = refresh(closed, nullptr, count, now, seq);
        ++seq;
        screen.push_back(withScreen);
        floor.push_back(without);
        state.SetIterationTime(withScreen / 1000);
    }
    std::sort(screen.begin(), screen.end());
    std::sort(floor.begin(), floor.end());
    const double screenMedian = screen[screen.size() / 2];
    const double floorMedian = floor[floor.size() / 2];
    state.counters["floor_ms"] = floorMedian;
    state.counters["ratio_to_floor"] = floorMedian > 0 ? screenMedian / floorMedian : 0;
}
BENCHMARK(BM_RecentSessionsRefresh)
    ->Arg(2'000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

#include "bench_recent_sessions.moc"
