/*
 * Checks the decisions around starting a session: which machine is chosen at first, what a failure
 * tells the user, and what follows from the daemon's answer. It also covers the title of a session
 * linked to a task and the renaming of a machine. Failure texts go through two functions, one for
 * start and one for launch, which treat the same text differently. Answers become an outcome made
 * of a kind and a value, where the value is a session id, a folder or an alert text depending on
 * the kind.
 */
#include "machines/session_start.h"

#include <QTest>

using namespace tandry;

namespace {

QJsonObject active(const QString& id) {
    return QJsonObject{{"id", id}, {"active", true}};
}

using Machines = std::vector<QJsonObject>;
using Recent = QList<RecentMachinePath>;
using OptText = std::optional<QString>;

} // namespace

class TestSessionStart : public QObject {
    Q_OBJECT

private slots:
    void initialMachineTable_data() {
        QTest::addColumn<Machines>("machines");
        QTest::addColumn<Recent>("recent");
        QTest::addColumn<OptText>("chosen");
        const Machines ab{active("a"), active("b")};
        // The recent list is walked in order: "gone" is not among the machines and is skipped, so
        // "b" is chosen ahead of "a", although "a" comes first in the machine list.
        QTest::newRow("most recent active")
            << ab << Recent{{"gone", "/x"}, {"b", "/y"}, {"a", "/z"}} << OptText("b");
        // The fallback is the first element, so the caller's order of machines matters.
        QTest::newRow("no recent: newest machine") << ab << Recent{} << OptText("a");
        QTest::newRow("recent ones all gone") << ab << Recent{{"gone", "/x"}} << OptText("a");
        // A remembered id alone is not enough; with no machines the result is absent.
        QTest::newRow("no machine") << Machines{} << Recent{{"a", "/x"}} << OptText();
    }
    void initialMachineTable() {
        QFETCH(Machines, machines);
        QFETCH(Recent, recent);
        QFETCH(OptText, chosen);
        QCOMPARE(initialMachine(machines, recent), chosen);
    }

    void failureMessages_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("launch");
        const QString hint =
            "Failed to start session. Make sure the daemon is running on the target machine.";
        // The start text is reworded for the user, while launch passes the original text through
        // unchanged. The match cannot hang on one exact wording if other durations are to be
        // recognised.
        QTest::newRow("timeout")
            << "RPC timeout after 30000ms"
            << "Session startup timed out. The machine may be slow or the daemon may not be "
               "responding."
            << "RPC timeout after 30000ms";
        QTest::newRow("socket") << "Socket not connected"
                                << "Not connected to server. Check your internet connection."
                                << "Socket not connected";
        // Here start gives the general hint and launch keeps the specific text.
        QTest::newRow("no session id") << "Session spawning failed - no session ID returned." << hint
                                       << "Session spawning failed - no session ID returned.";
        // A refused spawn gives the hint in both, so the raw ENOENT detail does not reach the
        // user.
        QTest::newRow("spawn refused") << "Failed to spawn session: ENOENT" << hint << hint;
    }
    void failureMessages() {
        QFETCH(QString, failure);
        QFETCH(QString, start);
        QFETCH(QString, launch);
        QCOMPARE(startFailureMessage(failure), start);
        QCOMPARE(launchFailureMessage(failure), launch);
    }

    // A daemon's answer that is malformed (no session, no folder, not an answer at all) ends in an alert,
    // never in a route to an empty session.
    void launchAnswers_data() {
        QTest::addColumn<QJsonObject>("answer");
        // The kind is held as an int, so the rows and the final comparison both cast the enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        const QString hint =
            "Failed to start session. Make sure the daemon is running on the target machine.";
        QTest::newRow("success") << QJsonObject{{"type", "success"}, {"sessionId", "s1"}}
                                 << int(LaunchOutcome::OpenSession) << "s1";
        QTest::newRow("success without session")
            << QJsonObject{{"type", "success"}} << int(LaunchOutcome::Alert) << hint;
        // A session id of the wrong JSON type is treated as missing; 7 is not turned into "7" and
        // opened.
        QTest::newRow("success with a numeric session")
            << QJsonObject{{"type", "success"}, {"sessionId", 7}} << int(LaunchOutcome::Alert) << hint;
        QTest::newRow("approval") << QJsonObject{{"type", "requestToApproveDirectoryCreation"},
                                                 {"directory", "/home/ada/new"}}
                                  << int(LaunchOutcome::ApproveDirectory) << "/home/ada/new";
        // Approval needs a folder to ask about, so without one the outcome changes from a question
        // to an alert.
        QTest::newRow("approval without folder") << QJsonObject{{"type", "requestToApproveDirectoryCreation"}}
                                                 << int(LaunchOutcome::Alert) << hint;
        // The daemon's own message is shown as it is and takes the place of the hint.
        QTest::newRow("daemon error") << QJsonObject{{"type", "error"}, {"errorMessage", "Disk full"}}
                                      << int(LaunchOutcome::Alert) << "Disk full";
        // With no type at all the answer falls through to the same alert as a malformed success.
        QTest::newRow("empty answer") << QJsonObject{} << int(LaunchOutcome::Alert) << hint;
    }
    void launchAnswers() {
        QFETCH(QJsonObject, answer);
        QFETCH(int, kind);
        QFETCH(QString, value);
        const LaunchOutcome outcome = launchOutcome(answer);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.value, value);
    }

    void taskLinks() {
        QCOMPARE(taskLinkTitle("Work on this task: ship it", "Ship"), QStringLiteral("Work on: Ship"));
        // The phrase has to open the prompt. Here it stands at the end, so the title is "Clarify",
        // as it is for an empty prompt.
        QCOMPARE(taskLinkTitle("Can you clarify? Work on this task:", "Ship"),
                 QStringLiteral("Clarify: Ship"));
        QCOMPARE(taskLinkTitle("", "Ship"), QStringLiteral("Clarify: Ship"));
    }

    void renaming() {
        const QJsonObject metadata{{"host", "d.local"}, {"displayName", "Old"}, {"homeDir", "/home/ada"}};
        // The new name is trimmed, and the other keys come back untouched, so a rename does not
        // lose the host or home folder.
        QCOMPARE(renamedMachineMetadata(metadata, "  Desk  "),
                 (QJsonObject{{"host", "d.local"}, {"displayName", "Desk"}, {"homeDir", "/home/ada"}}));
        // A blank name removes the displayName key instead of storing an empty string, which
        // clears the custom name.
        QCOMPARE(renamedMachineMetadata(metadata, "   "),
                 (QJsonObject{{"host", "d.local"}, {"homeDir", "/home/ada"}}));
    }
};

QTEST_GUILESS_MAIN(TestSessionStart)
#include "test_session_start.moc"
