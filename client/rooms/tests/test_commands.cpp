/*
 * Runs slash commands as if typed into an open composer and checks what they leave behind. A
 * command can answer with a system message in the thread, hand text on to be sent as an ordinary
 * message, schedule a notification, or change stored teams, workflows, watchers and membership.
 * The fixture records sent texts and notifications in lists, while the other effects are read back
 * from the store. A thread has to be opened before a command is run, because without one even a
 * known command is not handled.
 */
#include "rooms/audit_log.h"
#include "rooms/commands.h"
#include "rooms/teams.h"
#include "rooms/watchers.h"
#include "support/rooms_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

namespace {

// The default rooms (#general: Claude, Pi; #dev: Coder, Reviewer) with a composer open on one thread.
struct CommandFixture : RoomsFixture {
    // Text that a command passes on for the agents, such as a summary request or a team task; the
    // command's own answers go to the thread instead.
    QStringList sent;
    QList<QJsonObject> notifications;
    // The thread starts empty and is filled in by openChannel or openDirect. The callbacks capture
    // the fixture and write to the two lists above, and UTC keeps results independent of the
    // machine's time zone.
    CommandContext context{
        rooms,
        {},
        [this](const QString& text) { sent << text; },
        [this](const QString& title, const QString& body, qint64 delay, const QJsonObject& data) {
            notifications << QJsonObject{{"title", title}, {"body", body}, {"delay", delay}, {"data", data}};
        },
        QTimeZone::utc()};

    CommandFixture() { rooms.seedDefaultRooms(); }

    QJsonObject channelNamed(const QString& name) const {
        for (const QJsonObject& channel : rooms.channels())
            if (channel.value("name").toString() == name)
                return channel;
        return {};
    }
    // An unknown name yields an empty object and so an empty thread id, which makes the following
    // commands count as unhandled rather than reach some other thread.
    void openChannel(const QString& name) {
        context.threadId = channelNamed(name).value("threadId").toString();
    }
    void openDirect(const QString& agent) {
        context.threadId = agentNamed(agent).value("threadId").toString();
    }
    bool run(const QString& text) { return runCommand(context, text); }
    // Only a last message flagged as system counts as an answer. If a user or agent message comes
    // last the result is empty, so a command that said nothing cannot pass by accident.
    QString lastAnswer() const {
        const auto thread = rooms.thread(context.threadId);
        if (!thread || thread->value("messages").toArray().isEmpty())
            return {};
        const QJsonObject last = thread->value("messages").toArray().last().toObject();
        return last.value("system").toBool() ? last.value("content").toString() : QString();
    }
    // Names come back in the stored order of the members, which lets the tests check that a
    // newcomer is added at the end. The ids must belong to existing agents, since the lookup is
    // dereferenced unchecked.
    QStringList memberNames(const QString& channel) const {
        QStringList names;
        for (const QJsonValue& id : channelNamed(channel).value("agentIds").toArray())
            names << rooms.agent(id.toString())->value("name").toString();
        return names;
    }
};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // False means the text is to be treated as an ordinary message. That holds for an unknown
    // command, a command that is not at the start, one with an attachment, and any command without
    // an open thread. Command names match in any case.
    void onlyCommandsAreHandled() {
        CommandFixture f;
        f.openChannel("dev");
        QVERIFY(!f.run("/unknown thing"));
        QVERIFY(!f.run("hello /help"));
        QVERIFY(!runCommand(f.context, "/help", true)); // an attachment makes it a message
        QVERIFY(f.run("/Help"));
        const QStringList lines = f.lastAnswer().split('\n');
        // One heading and seven commands. The short form /wf works, as the workflow test shows,
        // but is not listed.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], "Commands:");
        QCOMPARE(lines[3], "/invite @agent — Add an agent to this channel");
        QCOMPARE(lines[1], "/summary — Ask for a concise recap of this conversation");
        QVERIFY(f.lastAnswer().indexOf("/wf") < 0);
        const QString id = f.rooms.thread(f.context.threadId)
                               ->value("messages")
                               .toArray()
                               .last()
                               .toObject()
                               .value("id")
                               .toString();
        // The id is built from the clock, so the exact value can be expected only because the
        // fixture's time stands still.
        QCOMPARE(id, "s-1700000000000-cmd");
        f.context.threadId.clear();
        QVERIFY(!f.run("/help"));
    }

    void summaryAndClear() {
        CommandFixture f;
        f.openChannel("general");
        QVERIFY(f.run("/summary"));
        QCOMPARE(f.sent, QStringList{"Summarize this conversation so far — key decisions, open items, and "
                                     "next steps. Be concise."});
        // Puts a message into the thread so that clearing has something to remove.
        f.rooms.appendMessagesToThread(f.context.threadId, "local",
                                       {QJsonObject{{"id", "u-1"}, {"role", "user"}, {"content", "x"}}});
        // Moving the clock shows that clearedAt holds the time of the command and not that of the
        // earlier message.
        f.now += 50;
        QVERIFY(f.run("/clear"));
        const QJsonObject thread = *f.rooms.thread(f.context.threadId);
        QVERIFY(thread.value("messages").toArray().isEmpty());
        QCOMPARE(qint64(thread.value("clearedAt").toDouble()), f.now);
    }

    // The name matches in any case, with or without the @, and with blanks around it. Everything
    // after the command is taken as one name, so "@nobody here" is looked up and quoted whole.
    // Answers to a match use the agent's stored spelling.
    void invite() {
        CommandFixture f;
        f.rooms.saveSelfProfile("Ada", "");
        f.openChannel("dev");
        QVERIFY(f.run("/invite @claude"));
        QCOMPARE(f.lastAnswer(), "➕ @Claude was added to #dev");
        QCOMPARE(f.memberNames("dev"), (QStringList{"Coder", "Reviewer", "Claude"}));
        QVERIFY(f.run("/invite   Claude "));
        QCOMPARE(f.lastAnswer(), "@Claude is already in #dev.");
        QVERIFY(f.run("/invite @nobody here"));
        QCOMPARE(f.lastAnswer(), "No agent named “@nobody here”. Try /invite @Name.");
        QVERIFY(f.run("/invite"));
        QCOMPARE(f.lastAnswer(), "No agent named “(none)”. Try /invite @Name.");
        const QList<QJsonObject> audit = loadAudit(f.rooms);
        // Of the four invitations only the first changed the channel, and only that one is
        // recorded. Repeated, unknown and empty names leave no entry.
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit[0].value("actor").toString(), "Ada");
        QCOMPARE(audit[0].value("action").toString(), "invited @Claude");
        QCOMPARE(audit[0].value("detail").toString(), "to #dev");

        f.openDirect("Coder");
        QVERIFY(f.run("/invite @Pi"));
        QCOMPARE(f.lastAnswer(), "/invite only works in a channel.");
        QCOMPARE(loadAudit(f.rooms).size(), 1);
    }

    void remind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("notifyDelay"); // -1: no notification
        const QString usage = "Usage: /remind 30m <what> — e.g. /remind 2h check the deploy\n"
                              "Name an agent to make it ACT: /remind 2h @Claude check the deploy";
        // A zero duration, a missing unit, a missing task and an unknown unit all end in the same
        // usage text and schedule nothing.
        QTest::newRow("zero") << "/remind 0m ping" << usage << qint64(-1);
        QTest::newRow("no unit") << "/remind soon ping" << usage << qint64(-1);
        QTest::newRow("nothing to do") << "/remind 5m" << usage << qint64(-1);
        QTest::newRow("unknown unit") << "/remind 5w ping" << usage << qint64(-1);
        // 90 minutes are 90 × 60000 = 5400000 ms. The answer repeats the duration as it was typed,
        // while the double blank in the task is reduced to one.
        QTest::newRow("plain reminder, unit in any case")
            << "/remind 90MINS stretch  legs"
            << "⏰ Reminder set for 90MINS: stretch legs" << qint64(5400000);
        QTest::newRow("days") << "/remind 1d water plants"
                              << "⏰ Reminder set for 1d: water plants" << qint64(86400000);
    }
    void remind() {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(qint64, notifyDelay);
        CommandFixture f;
        f.openChannel("general");
        QVERIFY(f.run(text));
        QCOMPARE(f.lastAnswer(), answer);
        QCOMPARE(f.notifications.size(), notifyDelay < 0 ? 0 : 1);
        if (notifyDelay >= 0) {
            QCOMPARE(qint64(f.notifications[0].value("delay").toDouble()), notifyDelay);
            QCOMPARE(f.notifications[0].value("title").toString(), "⏰ Reminder");
            // The notification carries the thread id, which ties it to the conversation where the
            // reminder was set.
            QCOMPARE(f.notifications[0].value("data").toObject(),
                     (QJsonObject{{"roomsThreadId", f.context.threadId}}));
        }
        // A reminder without an agent stays a notification and must not leave a watcher that would
        // run later.
        QVERIFY(loadRoomWatchers(f.rooms).isEmpty());
    }

    // Naming an agent switches from a notification to a watcher that runs once, so the
    // notification list stays empty. The prompt keeps the full task including the mention. Claude
    // is found although it is not one of the default members of #dev.
    void remindAnAgentMakesAWatcher() {
        CommandFixture f;
        f.openChannel("dev");
        QVERIFY(f.run("/remind 2h @Claude check the deploy and then the long tail of it"));
        QCOMPARE(f.lastAnswer(),
                 "⏰ In 2h, @Claude will: @Claude check the deploy and then the long tail of it\n"
                 "(runs while a device is open — see Automations)");
        const QList<QJsonObject> watchers = loadRoomWatchers(f.rooms);
        QCOMPARE(watchers.size(), 1);
        const QJsonObject w = watchers[0];
        // The task is shortened to 40 characters including the ellipsis for the name, while the
        // prompt below keeps it whole.
        QCOMPARE(w.value("name").toString(), "Reminder: @Claude check the deploy and then the l…");
        QCOMPARE(w.value("agentId").toString(), f.agentNamed("Claude").value("id").toString());
        QCOMPARE(w.value("threadId").toString(), f.context.threadId);
        QCOMPARE(w.value("prompt").toString(), "@Claude check the deploy and then the long tail of it");
        // Two hours are 7200000 ms from the fixture's fixed time. The first run is stored both in
        // the schedule and as nextRunAt, and the two must agree.
        QCOMPARE(w.value("schedule").toObject(),
                 (QJsonObject{{"kind", "once"}, {"at", double(f.now + 7200000)}}));
        QCOMPARE(qint64(w.value("nextRunAt").toDouble()), f.now + 7200000);
        QVERIFY(w.value("enabled").toBool());
        QVERIFY(!w.value("onlyIfChanged").toBool());
        QVERIFY(f.notifications.isEmpty());
    }

    // Subcommands and team names match in any case. Dispatching turns the members into mentions in
    // front of the task, so the normal mention routing picks the agents.
    void teams() {
        CommandFixture f;
        f.openChannel("general");
        QVERIFY(f.run("/team"));
        QCOMPARE(f.lastAnswer(), "No teams yet. Create one: /team new <name> @a @b");
        QVERIFY(f.run("/team new ops"));
        QCOMPARE(f.lastAnswer(), "Usage: /team new <name> @agent @agent");
        QVERIFY(f.run("/team NEW ops @Coder @Reviewer"));
        QCOMPARE(f.lastAnswer(), "✅ Team “ops” = Coder, Reviewer");
        QVERIFY(f.run("/team ops fix the build"));
        QCOMPARE(f.sent, QStringList{"@Coder @Reviewer fix the build"});
        QVERIFY(f.run("/team ops"));
        QCOMPARE(f.lastAnswer(), "Usage: /team ops <task>");
        QVERIFY(f.run("/team nope fix"));
        QCOMPARE(f.lastAnswer(), "No team named “nope”. Type /team to list them.");

        // Creating a team whose name differs only in case replaces the members of the existing one
        // and keeps its first spelling, so there is still one team, called "ops".
        QVERIFY(f.run("/team new Ops @Pi"));
        QCOMPARE(f.lastAnswer(), "✅ Team “ops” = Pi");
        QCOMPARE(loadRoomTeams(f.rooms).size(), 1);
        QCOMPARE(loadRoomTeams(f.rooms)[0].value("name").toString(), "ops");
        QVERIFY(f.run("/team"));
        QCOMPARE(f.lastAnswer(),
                 "Teams:\n• ops — Pi\n\n/team new <name> @a @b · /team <name> <task> · /team del <name>");

        // A direct thread refuses to dispatch a team but still allows deleting one. The deletion
        // answer repeats the name as typed, "OPS", not as stored.
        f.openDirect("Coder");
        QVERIFY(f.run("/team ops go"));
        QCOMPARE(f.lastAnswer(), "Dispatch a team inside a channel.");
        QVERIFY(f.run("/team rm OPS"));
        QCOMPARE(f.lastAnswer(), "Deleted team “OPS”.");
        QVERIFY(f.run("/team del"));
        QCOMPARE(f.lastAnswer(), "No team named “”.");
        // The one sent text is the earlier dispatch from #general; the refused one sent nothing.
        QCOMPARE(f.sent.size(), 1);
    }

    void workflows() {
        CommandFixture f;
        f.openDirect("Coder");
        QVERIFY(f.run("/workflow"));
        QCOMPARE(f.lastAnswer(), "No workflows. Create: /workflow new <name> | step one | step two");
        // Steps are separated by "|" and blank ones are dropped, so four parts give three steps.
        // They are numbered after that, which is why "tag" becomes step 2 in the text sent.
        QVERIFY(f.run("/wf new Release | bump version |  | tag | publish"));
        QCOMPARE(f.lastAnswer(), "✅ Workflow \"Release\" saved (3 steps).");
        QVERIFY(f.run("/wf new Solo | only"));
        QCOMPARE(f.lastAnswer(), "✅ Workflow \"Solo\" saved (1 steps).");
        QVERIFY(f.run("/wf new Nameless"));
        QCOMPARE(f.lastAnswer(), "Usage: /workflow new <name> | step one | step two");
        // A bare name runs the workflow just as "run" does, so both calls must send the same text.
        QVERIFY(f.run("/wf release"));
        QVERIFY(f.run("/WORKFLOW Run Release"));
        const QString run = "Run this workflow \"Release\", working through each step in order:\n1. bump "
                            "version\n2. tag\n3. publish";
        QCOMPARE(f.sent, (QStringList{run, run}));
        QVERIFY(f.run("/workflow list"));
        QCOMPARE(f.lastAnswer(),
                 "Workflows:\n• Release (3 steps)\n• Solo (1 steps)\n\n"
                 "/workflow new <name> | step | step · /workflow run <name> · /workflow del <name>");
        QVERIFY(f.run("/workflow del nothing"));
        QCOMPARE(f.lastAnswer(), "No workflow \"nothing\".");
        QVERIFY(f.run("/workflow run nothing at all"));
        QCOMPARE(f.lastAnswer(), "No workflow \"nothing at all\". Type /workflow to list.");
        // The failed deletion and the failed run have left both workflows in place.
        QCOMPARE(loadRoomWorkflows(f.rooms).size(), 2);
        QVERIFY(f.run("/wf delete solo"));
        QCOMPARE(f.lastAnswer(), "Deleted workflow \"solo\".");
        QCOMPARE(loadRoomWorkflows(f.rooms).size(), 1);
    }

    // Suggestions match the start of the command name in any case. A blank ends them because
    // arguments have begun, the short form /wf is not offered, and text without a slash gets none.
    void suggestions() {
        auto names = [](const QString& text) {
            QStringList out;
            for (const CommandInfo& command : commandSuggestions(text))
                out << command.name;
            return out;
        };
        QCOMPARE(names("/").size(), 7);
        QCOMPARE(names("/T"), QStringList{"/team"});
        QCOMPARE(names("/wf"), QStringList{});
        QCOMPARE(names("/team x"), QStringList{});
        QCOMPARE(names("team"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
