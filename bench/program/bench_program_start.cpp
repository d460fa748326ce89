// The real program's cold start, signed in to an account of 2,000 sessions on the local stand-in server: from
// launching `tandry` to the first frame of the main view, and to the first frame with the sessions in the
// store, against launching a bare Qt Quick window measured in the same run (the floor) and, to tell the
// frame's own cost from the QML engine's, the smallest Qt Quick Controls program; and the resident memory at
// the main view's first frame against the bare window's at its first. Needs node and the stand-in's packages
// (scripts/npm-install.sh); run offscreen or on a display.
#include "../support/application.h"

#include "standin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

constexpr int kSessions = 2'000;

// The stand-in server for this run, with one account of `kSessions` sessions and a home folder signed in to
// it.
struct World {
    QTemporaryDir home;
    QString infoFile;
    bool ready = false;
    QString failure;

    World() {
        infoFile = home.path() + "/standin.json";
        QProcess start;
        start.start(TANDRY_NODE, {TANDRY_STANDIN_FIXTURE, "start", infoFile, home.path() + "/standin.log"});
        if (!start.waitForFinished(60000) || start.exitCode() != 0) {
            failure = "the stand-in server did not start";
            return;
        }
        qputenv("TANDRY_STANDIN_INFO", QFile::encodeName(infoFile));
        tandry::testing::StandIn standIn;
        if (!standIn.available()) {
            failure = standIn.missingReason();
            return;
        }
        const auto account = standIn.createAccount();
        for (int i = 0; i < kSessions; ++i)
            standIn.control(
                "POST", "/control/accounts/" + account.id + "/sessions",
                QJsonObject{{"metadata", QJsonObject{{"name", QStringLiteral("Session %1").arg(i)},
                                                     {"path", QStringLiteral("/home/me/p%1").arg(i % 30)}}}});
        QProcess signIn;
        signIn.setProcessEnvironment(environment());
        signIn.start(TANDRY_SIGN_IN, {"--server", standIn.url()});
        signIn.waitForStarted();
        signIn.write(account.secret.toUtf8() + "\n");
        signIn.closeWriteChannel();
        if (!signIn.waitForFinished(30000) || signIn.exitCode() != 0) {
            failure = "signing in failed: " + QString::fromUtf8(signIn.readAllStandardError());
            return;
        }
        ready = true;
        // For profiling the start by hand: the environment of this signed-in world goes to the named file and
        // the benchmark waits with the stand-in running. Killing it leaves the stand-in and the home folder
        // behind.
        if (qEnvironmentVariableIsSet("TANDRY_BENCH_HOLD_WORLD")) {
            QFile out(qEnvironmentVariable("TANDRY_BENCH_HOLD_WORLD"));
            out.open(QIODevice::WriteOnly);
            for (const QString& line : environment().toStringList())
                out.write(line.toUtf8() + "\n");
            out.close();
            QThread::sleep(100000);
        }
    }
    ~World() {
        QProcess stop;
        stop.start(TANDRY_NODE, {TANDRY_STANDIN_FIXTURE, "stop", infoFile});
        stop.waitForFinished(30000);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        if (!env.contains("QT_QPA_PLATFORM"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TANDRY_REPORT_READY", "1");
        env.remove("DBUS_SESSION_BUS_ADDRESS"); // never the keychain of whoever runs the benchmark
        return env;
    }
};

World& world() {
    static World instance;
    return instance;
}

// The resident memory of a running process in megabytes (0 when it cannot be read).
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

struct Launch {
    std::vector<std::optional<double>> at; // milliseconds from the launch to each awaited line
    double firstLineRssMb = 0;             // resident memory when the first awaited line came
};

// Launches `program` and waits for each of `lines` on its standard error; the milliseconds from the launch to
// each (empty when one never came).
Launch launchUntil(const QString& program, const QStringList& lines) {
    QProcess process;
    process.setProcessEnvironment(world().environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Launch launch;
    auto& at = launch.at;
    at.resize(lines.size());
    QByteArray seen;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning &&
           std::any_of(at.begin(), at.end(), [](const auto& t) { return !t; })) {
        process.waitForReadyRead(5);
        seen += process.readAllStandardError();
        for (int i = 0; i < lines.size(); ++i)
            if (!at[i] && seen.contains(lines[i].toUtf8())) {
                at[i] = double(clock.nsecsElapsed()) / 1e6;
                if (i == 0)
                    launch.firstLineRssMb = residentMb(process.processId());
            }
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(20000))
        process.kill();
    process.waitForFinished();
    return launch;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A floor program's start: the median milliseconds to its first frame and its resident memory then.
struct Floor {
    double ms = 0;
    double rssMb = 0;
};
Floor bareFloor;
Floor controlsFloor;

void measureFloor(benchmark::State& state, const QString& program, const QString& line, Floor& floor) {
    bench::ensureApplication("bench_program_start");
    std::vector<double> times, rss;
    for (auto _ : state) {
        const auto launch = launchUntil(program, {line});
        const auto& at = launch.at;
        if (!at[0]) {
            state.SkipWithError("the floor's window drew no frame");
            return;
        }
        times.push_back(*at[0]);
        rss.push_back(launch.firstLineRssMb);
        state.SetIterationTime(*at[0] / 1000);
    }
    floor = {median(times), median(rss)};
    state.counters["rss_mb"] = floor.rssMb;
}

void BM_BareWindowStart(benchmark::State& state) {
    measureFloor(state, TANDRY_BARE_WINDOW, "bare: first frame", bareFloor);
}
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ControlsWindowStart(benchmark::State& state) {
    measureFloor(state, TANDRY_CONTROLS_WINDOW, "controls: first frame", controlsFloor);
}
BENCHMARK(BM_ControlsWindowStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ProgramStart(benchmark::State& state) {
    bench::ensureApplication("bench_program_start");
    if (!world().ready) {
        state.SkipWithError(qPrintable(world().failure));
        return;
    }
    std::vector<double> mainView, sessions, rss;
    for (auto _ : state) {
        const auto launch =
            launchUntil(TANDRY_PROGRAM, {"tandry: main view shown", "tandry: sessions shown: 2000"});
        const auto& at = launch.at;
        if (!at[0] || !at[1]) {
            state.SkipWithError("the program did not show its main view with the sessions");
            return;
        }
        mainView.push_back(*at[0]);
        sessions.push_back(*at[1]);
        rss.push_back(launch.firstLineRssMb);
        state.SetIterationTime(*at[0] / 1000);
    }
    state.counters["main_view_ms"] = median(mainView);
    state.counters["sessions_shown_ms"] = median(sessions);
    // Resident memory when the main view's first frame is out, against the bare window's at its first frame.
    state.counters["main_view_rss_mb"] = median(rss);
    if (bareFloor.rssMb > 0)
        state.counters["main_view_rss_over_floor_mb"] = median(rss) - bareFloor.rssMb;
    if (bareFloor.ms > 0) {
        state.counters["main_view_ratio_to_floor"] = median(mainView) / bareFloor.ms;
        state.counters["sessions_ratio_to_floor"] = median(sessions) / bareFloor.ms;
    }
    // The same against the smallest Qt Quick Controls program: what the frame itself adds.
    if (controlsFloor.ms > 0) {
        state.counters["main_view_ratio_to_controls_floor"] = median(mainView) / controlsFloor.ms;
        state.counters["sessions_ratio_to_controls_floor"] = median(sessions) / controlsFloor.ms;
    }
}
BENCHMARK(BM_ProgramStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
