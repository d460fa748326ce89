/*
 * Checks the permission prompt and the question picker, from plain functions up to the models that
 * QML binds to. For a permission, the tool and flavor choose a style, the style and the request's
 * state give the buttons, and a pressed button's key becomes the parameters to send. For a
 * question, the parsed input feeds the selections, which give the record and the summary. The
 * model tests set properties the way a re-used list row does and count signals, so an unneeded
 * announcement fails just as a missing one does.
 */
#include "cards/card_models.h"
#include "cards/permission_buttons.h"
#include "cards/question_answers.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "sync/tests/support/engine_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using tandry::testing::EngineRig;

namespace {

// "key*" marked, "key~" faded, "key" neither.
QStringList rows(const QList<PermissionButton>& buttons) {
    // Folds each button into one string so that a whole row can be compared at once and a failure
    // shows the difference. If a button were both marked and faded, the mark would win.
    QStringList out;
    for (const PermissionButton& b : buttons)
        out.append(b.key + (b.marked ? "*" : b.faded ? "~" : ""));
    return out;
}

// Arguments left out stay unset rather than empty, which matters to the buttons: an approved Codex
// request with no decision is a case of its own.
ToolPermission permission(const QString& status, std::optional<QString> mode = {},
                          std::optional<QStringList> allowed = {}, std::optional<QString> decision = {}) {
    ToolPermission p;
    p.id = "req-1";
    p.status = status;
    p.mode = mode;
    p.allowedTools = allowed;
    p.decision = decision;
    return p;
}

} // namespace

// A test column can hold a type of our own only once the meta-type system knows it, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(tandry::ToolPermission)

class PermissionPromptTest : public QObject {
    Q_OBJECT

private slots:
    // A row re-used for another request with the same questions must not carry the last one's choices.
    void questionChoicesBelongToTheirRequest() {
        const QJsonObject input = QJsonDocument::fromJson(R"({"questions": [
            {"question": "Ship it today?", "options": [{"label": "Yes"}, {"label": "No"}]}]})")
                                      .object();
        QuestionPickerModel picker;
        picker.setSessionId("s1");
        picker.setPermissionId("q1");
        picker.setStatus("pending");
        picker.setToolInput(input);
        picker.choose(0, 1);
        QVERIFY(picker.isSelected(0, 1));

        picker.setPermissionId("q1"); // the same request: the choice stays
        picker.setToolInput(input);
        QVERIFY(picker.isSelected(0, 1));

        // The spy starts after the first request is in place, so it counts just the switch to the
        // second. Changing the id and then giving the equal input must add up to a single signal.
        QSignalSpy inputs(&picker, &QuestionPickerModel::inputChanged);
        picker.setPermissionId("q2");
        picker.setToolInput(input);
        QVERIFY(!picker.isSelected(0, 1));
        QVERIFY(picker.summary().isEmpty());
        QVERIFY(!picker.canSend());
        QCOMPARE(inputs.count(), 1);
        QCOMPARE(picker.questions().size(), 1);

        // The session alone changes here while the permission id stays "q2", so a request is
        // identified by both together: the same id in another session is a different request.
        picker.choose(0, 0);
        picker.setSessionId("s2");
        QVERIFY(!picker.isSelected(0, 0));
    }

    void buttons_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("flavor");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<ToolPermission>("permission");
        QTest::addColumn<QStringList>("rows");
        // The command matters to the rows that compare it with the allowed tools: "npm test" is
        // matched as the pattern "Bash(npm test)".
        const QJsonObject bash{{"command", "npm test"}};
        QTest::newRow("Write pending: allow all edits") << "Write"
                                                        << "claude" << QJsonObject() << permission("pending")
                                                        << QStringList{"yes", "allowAllEdits", "no"};
        QTest::newRow("Read pending: don't ask again")
            << "Read"
            << "claude" << QJsonObject() << permission("pending") << QStringList{"yes", "dontAskAgain", "no"};
        QTest::newRow("Bash allowed by its pattern: marked")
            << "Bash"
            << "claude" << bash << permission("approved", {}, QStringList{"Bash(npm test)"})
            << QStringList{"yes~", "dontAskAgain*", "no~"};
        // The request was approved, but the allowed list holds "Bash(ls)" and not "Bash(npm
        // test)". The pattern for this command is missing, so the plain yes is marked instead of
        // the lasting choice.
        QTest::newRow("Bash allowed for another command: yes")
            << "Bash"
            << "claude" << bash << permission("approved", {}, QStringList{"Bash(ls)"})
            << QStringList{"yes*", "dontAskAgain~", "no~"};
        // The mode tells the two approvals apart: "acceptEdits" moves the mark from "yes" to
        // "allowAllEdits".
        QTest::newRow("Edit with acceptEdits")
            << "Edit"
            << "claude" << QJsonObject() << permission("approved", QString("acceptEdits"))
            << QStringList{"yes~", "allowAllEdits*", "no~"};
        QTest::newRow("Claude denied") << "Read"
                                       << "claude" << QJsonObject() << permission("denied")
                                       << QStringList{"yes~", "dontAskAgain~", "no*"};
        // A canceled request was not answered by a button, so none is marked and none is faded,
        // the same as while pending.
        QTest::newRow("Claude canceled: nothing") << "Read"
                                                  << "claude" << QJsonObject() << permission("canceled")
                                                  << QStringList{"yes", "dontAskAgain", "no"};
        // The tool's name outweighs the session's flavor: a Codex tool gets the Codex buttons even
        // where the flavor says "claude".
        QTest::newRow("CodexPatch in a Claude session: Codex buttons")
            << "CodexPatch"
            << "claude" << QJsonObject() << permission("pending")
            << QStringList{"approved", "approvedForSession", "abort"};
        // The other way round, the flavor is enough by itself: "Bash" gets the Codex buttons in a
        // Codex session.
        QTest::newRow("Codex session, any tool") << "Bash"
                                                 << "codex" << bash << permission("pending")
                                                 << QStringList{"approved", "approvedForSession", "abort"};
        // With no decision recorded, the approved status has to be enough to mark the plain
        // approval.
        QTest::newRow("Codex approved without decision")
            << "CodexBash"
            << "codex" << QJsonObject() << permission("approved")
            << QStringList{"approved*", "approvedForSession~", "abort~"};
        QTest::newRow("Codex approved for the session")
            << "CodexBash"
            << "codex" << QJsonObject() << permission("approved", {}, {}, QString("approved_for_session"))
            << QStringList{"approved~", "approvedForSession*", "abort~"};
        QTest::newRow("Codex aborted")
            << "CodexBash"
            << "codex" << QJsonObject() << permission("denied", {}, {}, QString("abort"))
            << QStringList{"approved~", "approvedForSession~", "abort*"};
        // The decision "denied" belongs to none of the three buttons. Only "abort" marks the last
        // one, so here the row stays unmarked and unfaded although the status is the same as
        // above.
        QTest::newRow("Codex denied: nothing marked")
            << "CodexBash"
            << "codex" << QJsonObject() << permission("denied", {}, {}, QString("denied"))
            << QStringList{"approved", "approvedForSession", "abort"};
        // Without a tool there is nothing a lasting permission could apply to, so the middle
        // button is left out.
        QTest::newRow("no tool name: yes and no")
            << ""
            << "" << QJsonObject() << permission("pending") << QStringList{"yes", "no"};
    }
    void buttons() {
        QFETCH(QString, tool);
        QFETCH(QString, flavor);
        QFETCH(QJsonObject, input);
        QFETCH(ToolPermission, permission);
        QFETCH(QStringList, rows);
        // The fetched variable "rows" hides the helper of the same name, so the helper needs the
        // leading colons.
        QCOMPARE(::rows(permissionButtons(permissionStyle(tool, flavor), tool, input, permission)), rows);
    }

    void labels() {
        // The labels are read by position, so this also fixes the order yes, lasting choice, no
        // for both styles.
        const auto claude =
            permissionButtons(PermissionStyle::Claude, "Write", QJsonObject(), permission("pending"));
        QCOMPARE(claude.at(0).label, QString("Yes"));
        QCOMPARE(claude.at(1).label, QString("Yes, allow all edits during this session"));
        QCOMPARE(claude.at(2).label, QString("No, and tell Claude what to do differently"));
        QCOMPARE(claude.at(2).colour, QString("deny"));
        const auto codex =
            permissionButtons(PermissionStyle::Codex, "CodexBash", QJsonObject(), permission("pending"));
        QCOMPARE(codex.at(1).label, QString("Yes, and don't ask for a session"));
        QCOMPARE(codex.at(2).label, QString("Stop, and explain what to do"));
        QCOMPARE(codex.at(1).colour, QString("allowAll"));
    }

    // The parameters each answer sends.
    void answers_data() {
        // Empty strings and lists in these columns stand for options the answer leaves unset.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("allowTools");
        QTest::addColumn<QString>("decision");
        QTest::newRow("yes") << "yes" << true << "" << QStringList() << "";
        QTest::newRow("all edits") << "allowAllEdits" << true << "acceptEdits" << QStringList() << "";
        QTest::newRow("bash pattern")
            << "dontAskAgain" << true << "" << QStringList{"Bash(rm -rf build)"} << "";
        QTest::newRow("no") << "no" << false << "" << QStringList() << "";
        // Codex keys carry a decision along with the allow flag, and its spelling differs from the
        // key: "approvedForSession" is sent as "approved_for_session".
        QTest::newRow("codex yes") << "approved" << true << "" << QStringList() << "approved";
        QTest::newRow("codex session")
            << "approvedForSession" << true << "" << QStringList() << "approved_for_session";
        QTest::newRow("codex stop") << "abort" << false << "" << QStringList() << "abort";
    }
    void answers() {
        QFETCH(QString, key);
        QFETCH(bool, allow);
        QFETCH(QString, mode);
        QFETCH(QStringList, allowTools);
        QFETCH(QString, decision);
        // The tool and command are the same for each row, so any difference in the answer comes
        // from the key. Only "dontAskAgain" turns the command into a pattern, here "Bash(rm -rf
        // build)".
        const auto answer = permissionAnswer(key, "Bash", QJsonObject{{"command", "rm -rf build"}});
        QVERIFY(answer);
        QCOMPARE(answer->allow, allow);
        // The options may be unset, and value_or turns that into the empty value the columns use.
        QCOMPARE(answer->options.mode.value_or(QString()), mode);
        QCOMPARE(answer->options.allowTools.value_or(QStringList()), allowTools);
        QCOMPARE(answer->options.decision.value_or(QString()), decision);
        QCOMPARE(answer->setsAcceptEdits, key == "allowAllEdits");
        // An unknown key gives no answer at all, rather than falling back to a yes or a no.
        QVERIFY(!permissionAnswer("maybe", "Bash", QJsonObject()));
        // A command that isn't a string can't form a pattern, so the tool's bare name is used.
        QCOMPARE(toolPattern("Bash", QJsonObject{{"command", 3}}), QString("Bash"));
    }

    // Only the account's own sessions and those shared with it as a collaborator take answers.
    void whoMayAnswer() {
        const auto record = [](const char* json) {
            return QJsonDocument::fromJson(json).object();
        };
        // A record without "shared" is the account's own session, and a null "shared" below counts
        // the same.
        QVERIFY(mayAnswerPermissions(record(R"({"id":"s1"})")));
        QVERIFY(mayAnswerPermissions(record(R"({"shared":{"ownerName":"Ann","role":"collaborator"}})")));
        QVERIFY(!mayAnswerPermissions(record(R"({"shared":{"ownerName":"Ann","role":"viewer"}})")));
        // Once a session is shared, the role has to be exactly the string "collaborator". A
        // missing role or a list that contains the word is refused, so unclear records don't grant
        // the right to answer.
        QVERIFY(!mayAnswerPermissions(record(R"({"shared":{"ownerName":"Ann"}})")));
        QVERIFY(!mayAnswerPermissions(record(R"({"shared":{"role":["collaborator"]}})")));
        QVERIFY(mayAnswerPermissions(record(R"({"shared":null})")));
    }

    // The same request given again keeps the rows (a rebuilt list would lose the keyboard's place).
    void sameRequestKeepsTheRows() {
        PermissionPromptModel model;
        model.setProperty("toolName", "Bash");
        const QVariantMap request{{"id", "req-1"}, {"status", "pending"}};
        model.setPermission(request);
        // The spy is attached after the first setPermission, so the count starts from a prompt
        // that already shows the request.
        QSignalSpy inputs(&model, &PermissionPromptModel::inputChanged);
        model.setPermission(request);
        model.setSync(nullptr);
        QCOMPARE(inputs.count(), 0);
        QCOMPARE(model.buttons().size(), 3);
        QVERIFY(!model.press("yes")); // no engine to send with
        // The id is the same but the status differs, which counts as a new input: one signal, and
        // the answered prompt locks.
        model.setPermission({{"id", "req-1"}, {"status", "approved"}});
        QCOMPARE(inputs.count(), 1);
        QVERIFY(model.locked());
    }

    // A prompt hears of its session's updates, which come with every message of a working agent: it announces
    // only those that change what it shows.
    void sessionUpdatesAnnounceOnlyAChange() {
        EngineRig::Options options;
        options.keychain = "TandryPermissionPrompt";
        EngineRig rig(options);
        Storage& storage = *rig.storage;
        // Builds the same record each time, so "shared" is the only thing that can differ between
        // two updates. It is left out when empty, which makes the session the account's own.
        const auto session = [](const QJsonObject& shared) {
            Session s;
            s.record = {{"id", "s1"}, {"active", true}, {"createdAt", 1}, {"updatedAt", 1}};
            if (!shared.isEmpty())
                s.record.insert("shared", shared);
            return s;
        };
        // The session is stored before the model gets its sync, so the prompt has a record to read
        // from the start.
        storage.applySessions({session({})});

        PermissionPromptModel model;
        model.setProperty("toolName", "Bash");
        model.setProperty("sessionId", "s1");
        model.setPermission({{"id", "req-1"}, {"status", "pending"}});
        model.setSync(rig.sync.get());
        storage.applySessions({session({})}); // the first one compares with nothing
        QSignalSpy state(&model, &PermissionPromptModel::stateChanged);
        storage.applySessions({session({})});
        // A draft changes the session but nothing the prompt shows, so it must stay silent just as
        // for an identical record.
        storage.updateSessionDraft("s1", "a draft");
        QCOMPARE(state.count(), 0);
        QVERIFY(model.canAnswer());
        // Becoming a viewer takes away the right to answer. The request is still pending, yet the
        // prompt locks, so the lock depends on the session as well as on the status.
        storage.applySessions({session({{"ownerName", "Ann"}, {"role", "viewer"}})});
        QCOMPARE(state.count(), 1);
        QVERIFY(!model.canAnswer());
        QVERIFY(model.locked());
    }

    void questionPicker() {
        const QJsonObject input = QJsonDocument::fromJson(R"({"questions":[
            {"header":"Scope","question":"Which parts?","multiSelect":true,
             "options":[{"label":"Client"},{"label":"Server"},{"label":"Docs","description":"README"}]},
            {"question":"Ship now?","options":[{"label":"Yes"},{"label":"No"}]}]})")
                                      .object();
        // The first question allows several choices and has a header; the second allows one and
        // has none, so its text stands in for the header in the record and the summary.
        QuestionAnswers answers(parseQuestions(input));
        QCOMPARE(answers.questions().size(), 2);
        QVERIFY(!answers.complete());
        answers.choose(0, 2);
        answers.choose(0, 0);
        QVERIFY(!answers.complete());
        answers.choose(1, 0);
        answers.choose(1, 1); // single choice: replaces
        QVERIFY(answers.complete());
        // These two presses toggle off what was chosen at the start: [2, 0] becomes [0] and then
        // empty, so the first question is open again and the whole is incomplete.
        answers.choose(0, 2);
        answers.choose(0, 0); // deselecting the last option of a question
        QVERIFY(!answers.complete());
        // Picking Server and then Client gives [1, 0], which is why the record lists "Server"
        // first although Client comes first in the options.
        answers.choose(0, 1);
        answers.choose(0, 0);
        // A question or an option outside the list is ignored, so these two presses leave the
        // selections as they were.
        answers.choose(7, 0);
        answers.choose(0, -1);
        QVERIFY(answers.complete());
        QCOMPARE(
            QJsonDocument(answers.answerRecord()).toJson(QJsonDocument::Compact),
            QByteArray(
                R"([{"header":"Scope","selected":["Server","Client"]},{"header":"Ship now?","selected":["No"]}])"));
        QCOMPARE(answers.summary(), QString("Scope: Server, Client\nShip now?: No"));
        // An unanswered question keeps its line in the summary, with a dash, so the lines still
        // match the questions.
        QuestionAnswers partial(parseQuestions(input));
        partial.choose(1, 0);
        QCOMPARE(partial.summary(), QString("Scope: —\nShip now?: Yes"));

        QVERIFY(parseQuestions(QJsonObject{{"questions", "many"}}).isEmpty());
        // With no questions at all the answers are not complete, although no question lacks a
        // choice; an empty list needs its own check.
        QVERIFY(!QuestionAnswers().complete());
        QCOMPARE(questionStatusLabel("approved"), QString("Answered"));
        QCOMPARE(questionStatusLabel("canceled"), QString("Canceled"));
        QCOMPARE(questionStatusLabel("denied"), QString("Closed"));
    }

    // Options that share a label are still told apart by their place in the list.
    void questionOptionsWithTheSameLabel() {
        const QJsonObject input = QJsonDocument::fromJson(R"({"questions":[
            {"question":"Which copy?","options":[{"label":"Keep","description":"local"},
                                                 {"label":"Keep","description":"remote"}]},
            {"question":"Which files?","multiSelect":true,
             "options":[{"label":"a.ts"},{"label":"a.ts"},{"label":"b.ts"}]}]})")
                                      .object();
        // The first question is single-choice and the second takes several, so equal labels are
        // tried both with replacing and with toggling.
        QuestionAnswers answers(parseQuestions(input));
        answers.choose(0, 1);
        QVERIFY(answers.isSelected(0, 1));
        QVERIFY(!answers.isSelected(0, 0));
        answers.choose(1, 1);
        answers.choose(1, 2);
        QVERIFY(!answers.isSelected(1, 0));
        QVERIFY(answers.isSelected(1, 1));
        answers.choose(1, 0); // the other "a.ts" is added, not a toggle of the first
        QVERIFY(answers.isSelected(1, 0) && answers.isSelected(1, 1));
        answers.choose(1, 1); // and taking one away leaves the other
        QVERIFY(answers.isSelected(1, 0) && !answers.isSelected(1, 1));
        // The presses on the second question left the order [2, 0], hence "b.ts" before "a.ts".
        // The record holds labels alone, so it says "Keep" without telling which of the two was
        // picked.
        QCOMPARE(QJsonDocument(answers.answerRecord()).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"header":"Which copy?","selected":["Keep"]},)"
                            R"({"header":"Which files?","selected":["b.ts","a.ts"]}])"));
    }
};

QTEST_GUILESS_MAIN(PermissionPromptTest)
#include "test_permission_prompt.moc"
