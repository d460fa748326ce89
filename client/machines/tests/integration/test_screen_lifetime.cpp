// Screens closed while their call is on its way, against the stand-in server and companion: the call's answer
// finds the model gone and changes nothing, whether it is a start, a launch, a rename or a folder listing.
#include "machines/machine_screen_model.h"
#include "machines/new_session_model.h"
#include "machines/path_picker_model.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

constexpr int kWait = 20000;

} // namespace

// Each test destroys its model while a call is under way, then looks for the effect in the
// companion, the client's store or a second model. The client and its engine outlive the closed
// screens.
class ScreenLifetimeTest : public QObject {
    Q_OBJECT

    StandIn standIn;
    std::unique_ptr<SyncHarness> client;
    QString machine, home;

    // Counts on the server's side, so it still works when the model that asked for a session is
    // gone. The tests share one companion, which is why they compare with a count taken at their
    // start.
    int companionSessions() {
        return int(client->control("GET", "/state")
                       .toObject()
                       .value("companion")
                       .toObject()
                       .value("sessions")
                       .toArray()
                       .size());
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP(qPrintable(standIn.missingReason()));
        client = std::make_unique<SyncHarness>(standIn, standIn.createAccount());
        const QJsonObject created =
            client->control("POST", "/machines", QJsonObject{{"metadata", QJsonObject{{"host", "atlas"}}}})
                .toObject();
        machine = created.value("id").toString();
        home = created.value("root").toString();
        QVERIFY(client->restoreConnected());
        // The tests pick this machine as soon as they begin, so it has to be in the client's store
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(client->storage->state().machines.contains(machine), kWait);
    }

    void aStartOutlivesItsScreen() {
        const int before = companionSessions();
        auto model = std::make_unique<NewSessionModel>();
        model->setSync(client->sync.get());
        model->open({}, {});
        model->selectMachine(machine);
        model->selectPath(home + "/closed/early");
        model->setText("Nobody is left to see this");
        model->start();
        // Makes sure the call has really begun; otherwise destroying the model would test nothing.
        QVERIFY(model->sending());
        model.reset(); // the screen closes while the daemon starts the agent
        QTRY_COMPARE_WITH_TIMEOUT(companionSessions(), before + 1, kWait);
        QTest::qWait(500); // the answer arrives and finds the model gone
    }

    void aLaunchAndARenameOutliveTheirScreen() {
        const int before = companionSessions();
        auto model = std::make_unique<MachineScreenModel>();
        model->setSync(client->sync.get());
        model->setMachineId(machine);
        QVERIFY(model->online());
        // The home folder already exists, so the launch goes through without a question that
        // nobody could answer any more.
        model->launch("~", false);
        QVERIFY(model->spawning());
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(companionSessions(), before + 1, kWait);

        auto renaming = std::make_unique<MachineScreenModel>();
        renaming->setSync(client->sync.get());
        renaming->setMachineId(machine);
        renaming->rename("Closed early");
        QVERIFY(renaming->renaming());
        renaming.reset();
        // The model cannot be asked for its title now, so the new name is read from the client's
        // store.
        QTRY_COMPARE_WITH_TIMEOUT(client->storage->state()
                                      .machines.value(machine)
                                      .value("metadata")
                                      .toObject()
                                      .value("displayName")
                                      .toString(),
                                  QStringLiteral("Closed early"), kWait);
        // Leaves the event loop running a while, so that a late answer arrives within this test
        // and a use of the destroyed model shows up here.
        QTest::qWait(500);
    }

    void aListingOutlivesItsPicker() {
        auto picker = std::make_unique<PathPickerModel>();
        // With no delay the listing is asked for at once instead of after a pause in typing.
        picker->setDebounceMs(0);
        picker->setSync(client->sync.get());
        picker->setMachineId(machine);
        picker->setInput(home + "/");
        // Waits for the request to be counted, not for folders to be shown, to catch the picker
        // between question and answer.
        QTRY_COMPARE_WITH_TIMEOUT(picker->listings(), 1, kWait);
        picker.reset(); // the listing is on its way
        QTest::qWait(1000);

        // The engine is still in working order for a picker opened afterwards.
        auto next = std::make_unique<PathPickerModel>();
        next->setDebounceMs(0);
        next->setSync(client->sync.get());
        next->setMachineId(machine);
        next->setInput(home + "/");
        QTRY_VERIFY_WITH_TIMEOUT(next->foldersShown(), kWait);
    }
};

QTEST_GUILESS_MAIN(ScreenLifetimeTest)
#include "test_screen_lifetime.moc"
