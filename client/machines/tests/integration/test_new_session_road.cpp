// Starting sessions and managing a machine against the stand-in server and companion, over real sockets: a
// new folder, a worktree, a second machine, a daemon's refusal, and a rename that the session list shows.
#include "frame/session_rows.h"
#include "machines/hand_over.h"
#include "machines/machine_folders.h"
#include "machines/machine_screen_model.h"
#include "machines/new_session_model.h"
#include "sync_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

// An upper bound in milliseconds: the QTRY checks go on as soon as their condition holds.
constexpr int kWait = 20000;

} // namespace

// The tests share one account, two machines and one client, and Qt Test runs them in the order
// they are declared. Some build on earlier ones: the worktree test uses a folder the first test
// made, and the second-machine test expects machine A among the recent paths. Keep the order when
// adding or moving a test.
class NewSessionRoadTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    std::unique_ptr<SyncHarness> client;
    QString machineA, homeA, machineB, homeB;

    // Fetched anew on each call from the server's side, so the checks see what the daemon holds
    // rather than the client's own copy.
    QJsonObject companion() {
        return client->control("GET", "/state").toObject().value("companion").toObject();
    }
    // An unknown id gives an empty object, whose members read as empty strings, so a comparison
    // fails instead of crashing.
    QJsonObject companionSession(const QString& id) {
        for (const QJsonValue& session : companion().value("sessions").toArray()) {
            if (session.toObject().value("id").toString() == id)
                return session.toObject();
        }
        return {};
    }
    // Read from the settings in the client's store, most recently used machine first.
    QList<RecentMachinePath> recentPaths() const {
        return parseRecentMachinePaths(
            client->storage->state().settings.value(QStringLiteral("recentMachinePaths")));
    }

    // A new model each time stands for a newly opened screen: its machine and folder come from
    // what the store holds at that moment, not from an earlier screen.
    std::unique_ptr<NewSessionModel> openScreen() {
        auto model = std::make_unique<NewSessionModel>();
        model->setSync(client->sync.get());
        model->open({}, {});
        return model;
    }

    // Starts the session and waits for its answer: the new session's id, or the alert's message.
    struct Outcome {
        QString sessionId;
        QString alert;
    };
    // Both spies are attached before `start()`, so a signal sent from within that call is caught
    // too.
    Outcome start(NewSessionModel& model) {
        QSignalSpy started(&model, &NewSessionModel::sessionStarted);
        QSignalSpy alerted(&model, &NewSessionModel::alertRequested);
        model.start();
        // The QVERIFY macros leave the enclosing function with a plain `return;`, which does not
        // compile in a function that returns an `Outcome`, hence the lambda. A failed check leaves
        // just the lambda, and the code after it still runs.
        [&] {
            QVERIFY(model.sending());
            QTRY_VERIFY_WITH_TIMEOUT(!model.sending(), kWait);
        }();
        // The session id is the first argument of its signal, the alert's message the second of
        // its own. With neither signal both fields stay empty, and the callers' check for a
        // session id then fails.
        if (!started.isEmpty())
            return {started.first().first().toString(), {}};
        return {{}, alerted.isEmpty() ? QString() : alerted.first().at(1).toString()};
    }

private slots:
    void initTestCase() {
        // A skip inside `initTestCase` skips the whole class, so the tests below can use `client`
        // without checking it.
        if (!standIn.available())
            QSKIP(qPrintable(standIn.missingReason()));
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        const QJsonObject a =
            client->control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "atlas"}}}})
                .toObject();
        machineA = a.value("id").toString();
        homeA = a.value("root").toString();
        // This session gives machine A a known folder before any screen opens, which the first
        // test expects as its default path. The worktree test needs it to be a git repository, and
        // looks for README.md in the worktrees made from it.
        client->control("POST", "/sessions",
                        QJsonObject{{"machineId", machineA},
                                    {"folder", "projects/app"},
                                    {"git", true},
                                    {"files", QJsonObject{{"README.md", "app\n"}}}});
        // Machine B gets no session, so its default folder is its home.
        const QJsonObject b =
            client->control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "bench"}}}})
                .toObject();
        machineB = b.value("id").toString();
        homeB = b.value("root").toString();
        // The client connects last, when both machines and the session already exist on the
        // server.
        QVERIFY(client->restoreConnected());
    }

    void startsInANewFolderAndSendsTheFirstMessage() {
        auto model = openScreen();
        model->selectMachine(machineA);
        QCOMPARE(model->path(), homeA + "/projects/app"); // its sessions' folder
        const QString folder = homeA + "/brand/new";
        // Without this check, a folder left from before would pass for one the daemon made.
        QVERIFY(!QFileInfo::exists(folder));
        model->selectPath(folder);
        model->setText("Hello from the new-session screen");
        const Outcome outcome = start(*model);
        QVERIFY2(!outcome.sessionId.isEmpty(), qPrintable(outcome.alert));

        // The daemon made the folder (the screen always approves it) and started the agent there.
        QVERIFY(QFileInfo(folder).isDir());
        const QJsonObject spawned = companionSession(outcome.sessionId);
        QCOMPARE(spawned.value("path").toString(), folder);
        QCOMPARE(spawned.value("machineId").toString(), machineA);
        // The message may reach the agent after the start has been answered, so this polls.
        // Searching the JSON text finds the message wherever it sits in the received records.
        QTRY_VERIFY_WITH_TIMEOUT(
            QJsonDocument(companionSession(outcome.sessionId).value("received").toArray())
                .toJson()
                .contains("Hello from the new-session screen"),
            kWait);
        QVERIFY(client->storage->session(outcome.sessionId));
        // `value(0)` gives a default entry for an empty list, so a missing record fails the
        // comparison instead of asserting. The outer parentheses keep the macro from splitting its
        // arguments at the comma inside the braces.
        QCOMPARE(recentPaths().value(0), (RecentMachinePath{machineA, folder}));
    }

    void startsInAWorktreeAndRemembersTheChosenFolder() {
        // Worktrees are checked to be on offer while this setting is on; the end of the test turns
        // it off for the tests that follow.
        client->sync->applySettings(QJsonObject{{"experiments", true}});
        const QString repository = homeA + "/projects/app";
        // Both rounds type the same branch name. The first gets "my-feature"; the second finds
        // that taken and gets "my-feature-2".
        for (const QString& expected : {QStringLiteral("my-feature"), QStringLiteral("my-feature-2")}) {
            auto model = openScreen();
            QVERIFY(model->worktreeOffered());
            model->selectMachine(machineA);
            model->selectPath(repository);
            model->setSessionType("worktree");
            // Outer blanks and the exclamation marks go, capitals become small and the inner blank
            // a hyphen: "  My Feature!! " ends as "my-feature".
            model->setBranchName("  My Feature!! ");
            model->setText("Work in a worktree");
            const Outcome outcome = start(*model);
            QVERIFY2(!outcome.sessionId.isEmpty(), qPrintable(outcome.alert));
            const QString worktree = repository + "/.dev/worktree/" + expected;
            QCOMPARE(companionSession(outcome.sessionId).value("path").toString(), worktree);
            // The file comes from the repository, so finding it shows a real checkout and not just
            // an empty folder of the right name.
            QVERIFY(QFileInfo::exists(worktree + "/README.md"));
            // The recent path is the repository that was picked, not the worktree made inside it,
            // so the next screen offers the repository again.
            QCOMPARE(recentPaths().value(0), (RecentMachinePath{machineA, repository}));
        }

        // Outside a repository nothing is spawned.
        auto model = openScreen();
        model->selectMachine(machineA);
        // The first test made this folder, and it lies outside the git repository in projects/app.
        model->selectPath(homeA + "/brand/new");
        model->setSessionType("worktree");
        model->setText("No repository here");
        // Taken before the attempt; `start` returns after sending has ended, so the second count
        // needs no waiting.
        const int sessions = companion().value("sessions").toArray().size();
        QCOMPARE(start(*model).alert, QStringLiteral("Worktrees require a git repository"));
        QCOMPARE(companion().value("sessions").toArray().size(), sessions);
        QCOMPARE(model->text(), QStringLiteral("No repository here")); // kept for a retry
        client->sync->applySettings(QJsonObject{{"experiments", false}});
    }

    void startsOnASecondMachine() {
        auto model = openScreen();
        model->selectMachine(machineA);
        // Nothing is started here, so the folder need not exist. It is there to show that a path
        // picked for one machine is not carried over to another.
        model->selectPath("/picked/by/hand");
        model->selectMachine(machineB); // a new machine brings its own default folder
        QCOMPARE(model->machineName(), QStringLiteral("bench"));
        QCOMPARE(model->path(), homeB);
        model->setText("On the second machine");
        const Outcome outcome = start(*model);
        QVERIFY2(!outcome.sessionId.isEmpty(), qPrintable(outcome.alert));
        QCOMPARE(companionSession(outcome.sessionId).value("machineId").toString(), machineB);

        const QList<RecentMachinePath> recent = recentPaths();
        QCOMPARE(recent.value(0), (RecentMachinePath{machineB, homeB}));
        // Machine A is here because earlier tests started sessions on it. Its folder is left out
        // of the check, so this does not depend on which one they used last.
        QCOMPARE(recent.value(1).machineId, machineA);
        QCOMPARE(recent.size(), 2); // one entry per machine

        // The next screen opens on the machine used last, in the folder used there.
        auto next = openScreen();
        // Machine B now leads the recent paths and is active, which is the case `initialMachine`
        // prefers over the order of the active machines.
        QCOMPARE(next->machineId(), machineB);
        QCOMPARE(next->path(), homeB);
    }

    void handOverStartsWithTheTasksPromptAndLinksTheTask() {
        QStringList links;
        // Takes the place of the real linker, so the link is recorded here instead of being
        // written to a task list. The unnamed parameter is the task's own title; the last one is
        // the title the link is stored under.
        setTaskLinker([&links](const QString& taskId, const QString& sessionId, const QString&,
                               const QString& title) { links << taskId + "|" + sessionId + "|" + title; });
        const QString dataId = storeTempData(QJsonObject{{"prompt", "Work on this task: Ship the release"},
                                                         {"agentType", "codex"},
                                                         {"taskId", "task-1"},
                                                         {"taskTitle", "Ship the release"}});
        auto model = std::make_unique<NewSessionModel>();
        model->setSync(client->sync.get());
        // The first argument is a plain prompt. The stored data carries one as well, and the next
        // check shows that the stored one wins.
        model->open("ignored when data is handed over", dataId);
        QCOMPARE(model->text(), QStringLiteral("Work on this task: Ship the release"));
        QCOMPARE(model->agent(), QStringLiteral("codex"));
        // The handed-over data names an agent but no model, so this mode follows from the choice
        // of agent.
        QCOMPARE(model->modelMode(), QStringLiteral("gpt-5-codex-high"));
        model->selectMachine(machineA);
        const Outcome outcome = start(*model);
        // The recorder refers to the local `links`, so it is taken out before the checks below can
        // leave the function.
        setTaskLinker({});
        QVERIFY2(!outcome.sessionId.isEmpty(), qPrintable(outcome.alert));
        // The prompt begins with "Work on this task:", so `taskLinkTitle` puts "Work on: " before
        // the task's title.
        QCOMPARE(links, QStringList{"task-1|" + outcome.sessionId + "|Work on: Ship the release"});
        // The agent is checked on the session itself, to show that the choice went out with the
        // start and was not just displayed.
        QCOMPARE(client->storage->session(outcome.sessionId)->metadataText("flavor"),
                 QStringLiteral("codex"));
        QCOMPARE(getTempData(dataId), std::nullopt); // taken once
    }

    void showsTheDaemonsRefusal() {
        auto model = openScreen();
        model->selectMachine(machineA);
        model->selectPath("/etc");
        model->setText("Outside");
        const Outcome outcome = start(*model);
        QVERIFY(outcome.sessionId.isEmpty());
        // The daemon's own wording reaches the alert, not the general hint from
        // `startFailureMessage`.
        QCOMPARE(outcome.alert, QStringLiteral("Directory is outside the machine's workspace: /etc"));
    }

    void machineScreenLaunchesAfterApproval() {
        MachineScreenModel screen;
        screen.setSync(client->sync.get());
        screen.setMachineId(machineB);
        QSignalSpy approval(&screen, &MachineScreenModel::directoryApprovalRequested);
        QSignalSpy opened(&screen, &MachineScreenModel::sessionOpened);
        screen.launch("~/launched/here");
        QTRY_VERIFY_WITH_TIMEOUT(approval.size() == 1, kWait);
        // The request for approval names the full folder: "~" has been replaced by machine B's
        // home.
        QCOMPARE(approval.first().first().toString(), homeB + "/launched/here");
        // Asking must leave the disk as it was; the folder may appear only after the approval.
        QVERIFY(!QFileInfo::exists(homeB + "/launched/here"));
        // The request for approval can arrive before the first call is over, so the second launch
        // waits until the model is idle.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.spawning(), kWait);
        // The second argument is the approval: the same path that led to a question now opens a
        // session.
        screen.launch("~/launched/here", true);
        QTRY_VERIFY_WITH_TIMEOUT(opened.size() == 1, kWait);
        QCOMPARE(companionSession(opened.first().first().toString()).value("path").toString(),
                 homeB + "/launched/here");

        // An empty launcher starts in the home folder.
        opened.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.spawning(), kWait);
        screen.launch("   ");
        QTRY_VERIFY_WITH_TIMEOUT(opened.size() == 1, kWait);
        QCOMPARE(companionSession(opened.first().first().toString()).value("path").toString(), homeB);
    }

    void renameShowsInTheSessionList() {
        MachineScreenModel screen;
        screen.setSync(client->sync.get());
        screen.setMachineId(machineA);
        QSignalSpy alerts(&screen, &MachineScreenModel::alertRequested);
        // Gathers the machine names on the active rows of the session list, each name once however
        // many sessions share it. It builds the rows from the store on each call, so polling it
        // sees a change.
        const auto groupNames = [this] {
            QStringList names;
            for (const frame::SessionRow& row : frame::buildSessionRows(client->storage->state(), {})) {
                if (row.kind == frame::SessionRow::Kind::Active && !names.contains(row.machineName))
                    names << row.machineName;
            }
            return names;
        };
        QTRY_VERIFY_WITH_TIMEOUT(groupNames().contains("atlas"), kWait);

        screen.rename("  Lab box ");
        // Waits for the end of the call as well as the alert, and a count of exactly one leaves no
        // room for a second alert.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.renaming() && alerts.size() == 1, kWait);
        QCOMPARE(alerts.first().at(1).toString(), QStringLiteral("Machine renamed successfully"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.title(), QStringLiteral("Lab box"), kWait);
        // The title above belongs to the machine screen, while these names come from the session
        // list, so the two are waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(groupNames().contains("Lab box"), kWait);
        QVERIFY(!groupNames().contains("atlas"));
        // Every other member of the metadata stays.
        const QJsonObject stored = companion().value("machines").toArray().at(0).toObject();
        QCOMPARE(stored.value("metadata").toObject().value("displayName").toString(),
                 QStringLiteral("Lab box"));
        QCOMPARE(stored.value("metadata").toObject().value("homeDir").toString(), homeA);

        // Blanks take the custom name away again.
        screen.rename("   ");
        // With no custom name the title falls back to the host, "atlas".
        QTRY_COMPARE_WITH_TIMEOUT(screen.title(), QStringLiteral("atlas"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(groupNames().contains("atlas"), kWait);
        // The member has to be gone, not stored as an empty string, as `renamedMachineMetadata`
        // does for blanks.
        QVERIFY(!companion()
                     .value("machines")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("metadata")
                     .toObject()
                     .contains("displayName"));
    }

    void followsAMachineThatComesOnline() {
        // A new account has no machines, unlike the shared one, so this test needs a client of its
        // own. The model is declared after it and is therefore destroyed first.
        SyncHarness empty(standIn, standIn.createAccount());
        QVERIFY(empty.restoreConnected());
        NewSessionModel model;
        model.setSync(empty.sync.get());
        model.open("A prompt", {});
        QCOMPARE(model.text(), QStringLiteral("A prompt"));
        QVERIFY(model.machineId().isEmpty());
        // With no machine chosen there is no home folder to offer, and the path is this fixed
        // beginning.
        QCOMPARE(model.path(), QStringLiteral("/home/"));
        QSignalSpy alerts(&model, &NewSessionModel::alertRequested);
        model.start();
        // Read without waiting: the alert comes from within `start()`, before anything is sent.
        QCOMPARE(alerts.first().at(1).toString(),
                 QStringLiteral("Please select a machine to start the session"));
        QVERIFY(!model.sending());

        const QJsonObject arrived = empty.control("POST", "/machines").toObject();
        await(empty.sync->refreshMachines()); // a machine the client has no key for yet comes with a refresh
        // Nobody calls `selectMachine` here: the open screen takes up the new machine, and its
        // home folder, by itself.
        QTRY_COMPARE_WITH_TIMEOUT(model.machineId(), arrived.value("id").toString(), kWait);
        QCOMPARE(model.path(), arrived.value("root").toString());
    }

    void machineScreenLeavesOutDetailsTheDaemonDidNotReport() {
        // A default `QJsonValue` is null, so these members are present but hold nothing. The
        // screen has to treat that like a detail that was not reported.
        const QJsonObject created =
            client
                ->control(
                    "POST", "/machines",
                    QJsonObject{{"metadata", QJsonObject{{"host", "sparse"}, {"username", QJsonValue()}}},
                                {"daemonState", QJsonObject{{"pid", QJsonValue()},
                                                            {"httpPort", QJsonValue()},
                                                            {"startedWithCliVersion", QJsonValue()}}}})
                .toObject();
        const QString id = created.value("id").toString();
        // The machine was created behind the client's back, so the machine list is marked stale
        // and the store polled until the new one is in it.
        client->sync->machinesSync().invalidate();
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->state().machines.contains(id), kWait);
        MachineScreenModel model;
        model.setSync(client->sync.get());
        model.setMachineId(id);
        QVERIFY(model.found());
        QStringList daemonKeys, machineKeys;
        for (const QVariant& row : model.daemonDetails())
            daemonKeys << row.toMap().value("key").toString();
        for (const QVariant& row : model.machineDetails())
            machineKeys << row.toMap().value("key").toString();
        // The null pid, port and version leave no rows behind; these two rows are what remains, in
        // this order.
        QCOMPARE(daemonKeys, (QStringList{"machine.startedAt", "machine.daemonStateVersion"}));
        QVERIFY(!machineKeys.contains("machine.username"));
    }

    // Stays last, because machine B's daemon is stopped afterwards and the tests above need it
    // running.
    void stopsTheDaemon() {
        MachineScreenModel screen;
        screen.setSync(client->sync.get());
        screen.setMachineId(machineB);
        QCOMPARE(screen.daemonStatus(), QStringLiteral("likely alive"));
        QSignalSpy alerts(&screen, &MachineScreenModel::alertRequested);
        screen.stopDaemon();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.stopping() && alerts.size() == 1, kWait);
        QCOMPARE(alerts.first().at(0).toString(), QStringLiteral("Daemon Stopped"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.daemonStatus(), QStringLiteral("stopped"), kWait);
        QVERIFY(!screen.online());
        screen.stopDaemon(); // stopped: nothing more is asked
        // Checked straight after the call, before a request could have started and ended unseen.
        QVERIFY(!screen.stopping());
    }
};

// Runs without a display but with an event loop, which the sockets and the polling checks need.
// The moc include below is there because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(NewSessionRoadTest)
#include "test_new_session_road.moc"
