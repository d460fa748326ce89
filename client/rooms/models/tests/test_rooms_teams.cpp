/*
 * Checks how RoomsTeamsModel turns what is typed in the teams and workflows editor into stored
 * records. Each test works through saveTeam, saveWorkflow and their delete calls, then reads the
 * result back both from the model's list properties and with the storage lookups getRoomTeam and
 * getRoomWorkflow. Saving answers with the problem as text, where an empty string means saved. Its
 * first argument is the current name of the record to change, or empty for a new one, and a
 * refused save must leave the stored records as they were.
 */
#include "rooms/models/rooms_teams.h"
#include "rooms/rooms_client.h"
#include "rooms/teams.h"
#include "store/key_value_store.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

// The teams and workflows screen's model: the same records the slash commands use, saved only in forms
// the commands can use again.
class TestRoomsTeams : public QObject {
    Q_OBJECT

    struct Client {
        // Built from top to bottom and destroyed in reverse: the model goes before the client it
        // was given, and the client before the store and network it points to.
        QTemporaryDir folder;
        KeyValueStore store{folder.path(), "rooms"};
        QNetworkAccessManager network;
        RoomsClient client{{&network, [] { return QStringLiteral("http://127.0.0.1:1"); },
                            [] { return std::optional<AuthCredentials>(); }, &store, nullptr, "device"}};
        RoomsTeamsModel model;
        QString coder, pi;
        Client() {
            client.storage().seedDefaultRooms();
            model.setRooms(&client);
            // Seeded agents are found by name, since their ids are not known beforehand.
            for (const QJsonObject& agent : client.storage().agents()) {
                if (agent.value("name").toString() == "Coder")
                    coder = agent.value("id").toString();
                if (agent.value("name").toString() == "Pi")
                    pi = agent.value("id").toString();
            }
        }
        // Reading past the end of the list gives an empty map, so a missing record fails the
        // comparison instead of stopping the program.
        QVariantMap team(int i) const { return model.property("teams").toList().value(i).toMap(); }
        QVariantMap workflow(int i) const { return model.property("workflows").toList().value(i).toMap(); }
    };

private slots:
    void refusedTeams_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("agents");
        QTest::addColumn<QString>("problem");
        // The @ is dropped and the blanks are trimmed, which leaves nothing of this name.
        QTest::newRow("blank name") << "  @ " << QStringList{"coder"} << "Give the team a name.";
        QTest::newRow("two words") << "release crew" << QStringList{"coder"}
                                   << "A team name is one word, without blanks.";
        QTest::newRow("no agents") << "ops" << QStringList{} << "Choose at least one agent.";
        // An id that matches no agent is left out first, so this choice ends up the same as an
        // empty one.
        QTest::newRow("only deleted agents")
            << "ops" << QStringList{"agent-gone"} << "Choose at least one agent.";
        // Names are compared without regard to case, and the message quotes the name as typed, not
        // as stored.
        QTest::newRow("taken, any case")
            << "QA" << QStringList{"coder"} << "A team named “QA” already exists.";
    }
    void refusedTeams() {
        QFETCH(QString, name);
        QFETCH(QStringList, agents);
        QFETCH(QString, problem);
        Client c;
        // The one team already there; it makes the "taken" row collide and gives the count below
        // its value of 1.
        QCOMPARE(c.model.saveTeam({}, "qa", {c.pi}), QString());
        // The rows are made before any client exists, so "coder" stands in them until the real id
        // is known. The id "agent-gone" does not contain that word and stays as it is.
        agents.replaceInStrings("coder", c.coder);
        QCOMPARE(c.model.saveTeam({}, name, agents), problem);
        QCOMPARE(loadRoomTeams(c.client.storage()).size(), 1);
    }

    void teamCreatedRenamedAndDeleted() {
        Client c;
        QSignalSpy changed(&c.model, &RoomsStoreView::changed);
        // The @ and the blanks are removed from the name, and the agent given twice is kept once,
        // in the order first given.
        QCOMPARE(c.model.saveTeam({}, " @ops ", {c.coder, c.pi, c.coder}), QString());
        // Only that the screen is told matters here, not how many signals one save takes.
        QVERIFY(changed.count() > 0);
        QCOMPARE(c.team(0).value("name").toString(), "ops");
        QCOMPARE(c.team(0).value("members").toString(), "Coder, Pi");
        QCOMPARE(c.team(0).value("usage").toString(), "/team ops <task>");
        const QString id = c.team(0).value("id").toString();
        // Renamed and given other members: the same record.
        QCOMPARE(c.model.saveTeam("ops", "Builders", {c.pi}), QString());
        // The first argument named the old record, so the list still holds one team and the id
        // read before the renaming must match.
        QCOMPARE(c.model.property("teams").toList().size(), 1);
        QCOMPARE(c.team(0).value("id").toString(), id);
        QCOMPARE(c.team(0).value("name").toString(), "Builders");
        QCOMPARE(c.team(0).value("agentIds").toStringList(), QStringList{c.pi});
        // The lookup ignores case too: "builders" finds the team stored as "Builders".
        QVERIFY(getRoomTeam(c.client.storage(), "builders"));
        // Only the case changes.
        QCOMPARE(c.model.saveTeam("Builders", "builders", {c.pi}), QString());
        // The name in use belongs to the team being saved, so it does not count as taken.
        QCOMPARE(c.team(0).value("name").toString(), "builders");
        // Renaming onto another team is refused and changes neither.
        QCOMPARE(c.model.saveTeam({}, "qa", {c.coder}), QString());
        // A new team goes to the end of the list, so qa is at index 1 and the renamed team stays
        // at 0.
        QCOMPARE(c.model.saveTeam("qa", "BUILDERS", {c.coder}), "A team named “BUILDERS” already exists.");
        QCOMPARE(c.team(1).value("name").toString(), "qa");
        // An agent deleted since leaves the team's list of members.
        c.client.storage().deleteAgent(c.pi);
        // Pi was the only member. The team itself stays, with a text in place of the names, and
        // can still be deleted by name.
        QCOMPARE(c.team(0).value("members").toString(), "No agents left");
        QVERIFY(c.model.deleteTeam("BUILDERS"));
        // The same name in another case finds nothing the second time, and the call answers false.
        QVERIFY(!c.model.deleteTeam("builders"));
        QCOMPARE(c.model.property("teams").toList().size(), 1);
    }

    void workflows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("storedSteps");
        // Each line is one step. The empty line and the one with only a tab vanish, and the others
        // keep their order: three steps from five lines.
        QTest::newRow("steps trimmed, blank lines dropped")
            << " Release "
            << "bump version\n\n  tag  \n\t\npublish\n"
            << ""
            << "Release" << QStringList{"bump version", "tag", "publish"};
        // Unlike a team's name, a workflow's may have several words; a run of blanks and tabs
        // between them becomes one blank.
        QTest::newRow("blanks in the name collapse") << "Weekly \t report"
                                                     << "write it"
                                                     << ""
                                                     << "Weekly report" << QStringList{"write it"};
        QTest::newRow("blank name") << "  "
                                    << "a"
                                    << "Give the workflow a name."
                                    << "" << QStringList{};
        QTest::newRow("a bar in the name") << "a|b"
                                           << "a"
                                           << "A workflow name cannot hold “|”."
                                           << "" << QStringList{};
        // Lines of blanks are dropped before the steps are counted, so this text has none.
        QTest::newRow("no steps") << "Empty"
                                  << " \n \n"
                                  << "Write at least one step."
                                  << "" << QStringList{};
        QTest::newRow("taken") << "TRIAGE"
                               << "x"
                               << "A workflow named “TRIAGE” already exists."
                               << "" << QStringList{};
    }
    void workflows() {
        QFETCH(QString, name);
        QFETCH(QString, steps);
        QFETCH(QString, problem);
        QFETCH(QString, stored);
        QFETCH(QStringList, storedSteps);
        Client c;
        // Takes index 0, so the workflow under test is read at index 1; it is also the record that
        // "TRIAGE" runs into.
        QCOMPARE(c.model.saveWorkflow({}, "triage", "read it"), QString());
        QCOMPARE(c.model.saveWorkflow({}, name, steps), problem);
        // A refused row has no stored name or steps to compare; that nothing was added is all
        // there is to check.
        if (!problem.isEmpty()) {
            QCOMPARE(loadRoomWorkflows(c.client.storage()).size(), 1);
            return;
        }
        const auto workflow = getRoomWorkflow(c.client.storage(), stored);
        // Must come before the lookup result is dereferenced: a failed QVERIFY returns from the
        // test.
        QVERIFY(workflow);
        QCOMPARE(workflow->value("name").toString(), stored);
        QCOMPARE(c.workflow(1).value("steps").toStringList(), storedSteps);
        // The count takes the singular for one step only: "1 step", but "3 steps".
        QCOMPARE(c.workflow(1).value("summary").toString(),
                 QString::number(storedSteps.size()) + (storedSteps.size() == 1 ? " step" : " steps"));
    }

    void workflowRenamedKeepsItsRecord() {
        Client c;
        QCOMPARE(c.model.saveWorkflow({}, "Release", "bump\ntag"), QString());
        const QString id = c.workflow(0).value("id").toString();
        // The old name is matched without regard to case, as "release" finds the stored "Release".
        QCOMPARE(c.model.saveWorkflow("release", "Ship", "bump\ntag\npublish"), QString());
        QCOMPARE(c.model.property("workflows").toList().size(), 1);
        QCOMPARE(c.workflow(0).value("id").toString(), id);
        // The steps come back joined by newlines, the form saveWorkflow accepts, so an editor can
        // fill in this text and save it again.
        QCOMPARE(c.workflow(0).value("stepsText").toString(), "bump\ntag\npublish");
        QCOMPARE(c.workflow(0).value("usage").toString(), "/workflow run Ship");
        // Renaming leaves nothing behind under the old name.
        QVERIFY(!getRoomWorkflow(c.client.storage(), "Release"));
        // Deleting trims the name and ignores its case, just as saving does.
        QVERIFY(c.model.deleteWorkflow(" ship "));
        QCOMPARE(c.model.property("workflows").toList().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRoomsTeams)
#include "test_rooms_teams.moc"
