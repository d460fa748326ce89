/*
 * Runs the composer's slash commands. runCommand splits the text into words, builds a Runner that
 * looks up the channel of the open thread, and calls the method for the first word. A method then
 * changes storage, posts a system line into the thread through answer(), or hands a composed user
 * message to the context's send function, from where agents reply as to typed text. Wrong usage is
 * answered in the thread too and still counts as handled.
 */
#include "rooms/commands.h"

#include "rooms/audit_log.h"
#include "rooms/mentions.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_storage.h"
#include "rooms/teams.h"
#include "rooms/watchers.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <optional>

namespace tandry::rooms {

// Feeds both /help and the suggestions. A command added here also needs a branch in runCommand, or
// its text goes out as an ordinary message.
const QList<CommandInfo>& commandList() {
    static const QList<CommandInfo> commands{
        {"/summary", "", "Ask for a concise recap of this conversation"},
        {"/clear", "", "Clear this conversation’s history"},
        {"/invite", "@agent", "Add an agent to this channel"},
        {"/team", "[name] [task]", "Dispatch or manage a team of agents"},
        {"/remind", "30m [@agent] <what>", "Reminder — add @agent to make it act"},
        {"/workflow", "run <name>", "Save & run a multi-step workflow"},
        {"/help", "", "List slash commands"},
    };
    return commands;
}

// The typed text is lowered before the comparison, so the names in the list must be lower case.
// "/" alone matches all of them, "/TE" gives /team, and the first blank ends the suggestions
// because arguments follow.
QList<CommandInfo> commandSuggestions(const QString& composerText) {
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (!composerText.startsWith(u'/') || composerText.contains(blank))
        return {};
    QList<CommandInfo> out;
    for (const CommandInfo& command : commandList())
        if (command.name.startsWith(composerText.toLower()))
            out.append(command);
    return out;
}

namespace {

// Curly quotes go around agent and team names; the workflow answers use straight() instead.
QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}
QString straight(const QString& text) {
    return u'"' + text + u'"';
}

// Carries out one command. It keeps a reference to the context, so it must not outlive it; `args`
// are the words after the command word, with their case unchanged.
class Runner {
public:
    Runner(CommandContext& context, const QStringList& args)
        : c_(context)
        , args_(args) {
        // channel_ stays empty when the open thread is not a channel's; invite() and the dispatch
        // in team() refuse to go on then. It is a copy, so later changes in storage do not show in
        // it.
        for (const QJsonObject& channel : c_.storage.channels())
            if (channel.value("threadId").toString() == c_.threadId)
                channel_ = channel;
    }

    // Posts the answer as an assistant message marked "system", which the dispatch labels
    // "(system)" in transcripts and does not quote when the user replies to it. A thread that is
    // not stored yet, or has no machineId, falls back to "local".
    void answer(const QString& content) {
        const auto thread = c_.storage.thread(c_.threadId);
        const QString machine =
            thread ? thread->value("machineId").toString("local") : QStringLiteral("local");
        c_.storage.appendMessagesToThread(c_.threadId, machine,
                                          {QJsonObject{{"id", newSystemLineId(c_.storage.clock(), "cmd")},
                                                       {"role", "assistant"},
                                                       {"content", content},
                                                       {"system", true}}});
    }

    // The words are joined again with single blanks, so line breaks and runs of blanks in the
    // typed text are lost: "30m check   it" gives "check it" from index 1. An index past the end
    // gives an empty string.
    QString rest(int from) const { return args_.mid(from).join(u' '); }

    // Gives a null string when no agent has this id; team() tests for that to leave such members
    // out.
    QString agentName(const QString& id) const {
        const auto agent = c_.storage.agent(id);
        return agent ? agent->value("name").toString() : QString();
    }

    // Goes out as a user message, so the recap arrives as an ordinary reply.
    void summary() {
        c_.send(QStringLiteral(
            "Summarize this conversation so far — key decisions, open items, and next steps. Be "
            "concise."));
    }

    void clear() {
        c_.storage.clearThreadMessages(c_.threadId);
        c_.storage.markThreadRead(c_.threadId);
    }

    void invite() {
        if (!channel_)
            return answer(QStringLiteral("/invite only works in a channel."));
        // All the words together are the name, so an agent whose name contains blanks can be
        // invited.
        QString name = rest(0);
        if (name.startsWith(u'@'))
            name = name.mid(1);
        // Trimmed after the "@" is removed, so that "@ Ann" is found as well.
        name = name.trimmed();
        // The first agent whose name matches, ignoring case, is taken. An empty name matches none,
        // so a bare /invite ends in the answer with "(none)".
        std::optional<QJsonObject> agent;
        for (const QJsonObject& candidate : c_.storage.agents())
            if (!name.isEmpty() &&
                candidate.value("name").toString().compare(name, Qt::CaseInsensitive) == 0) {
                agent = candidate;
                break;
            }
        if (!agent)
            return answer("No agent named " + quoted(args_.isEmpty() ? QStringLiteral("(none)") : rest(0)) +
                          ". Try /invite @Name.");
        const QString agentId = agent->value("id").toString();
        const QString shown = agent->value("name").toString();
        const QString channelName = channel_->value("name").toString();
        QJsonArray members = channel_->value("agentIds").toArray();
        // Checked before appending, so an agent is not listed twice in the channel.
        if (members.contains(agentId))
            return answer("@" + shown + " is already in #" + channelName + ".");
        members.append(agentId);
        // The update carries the whole list, old members included, not just the new one.
        c_.storage.updateChannel(channel_->value("id").toString(), QJsonObject{{"agentIds", members}});
        // Reached only after the checks above, so a refused invitation leaves no audit entry.
        appendAudit(c_.storage, c_.storage.selfName(), "invited @" + shown, "to #" + channelName);
        answer("➕ @" + shown + " was added to #" + channelName);
    }

    void remind() {
        // Number and unit must form one word, since the arguments were split at blanks: "30m" and
        // "2H" match, "30 m" and "1h30m" do not.
        static const QRegularExpression duration(
            QStringLiteral("^(\\d+)(m|min|mins|h|hr|hrs|hour|hours|d|day|days)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = duration.match(args_.value(0));
        const QString what = rest(1);
        qint64 seconds = 0;
        if (match.hasMatch()) {
            const QString unit = match.captured(2).toLower();
            // The first letter is enough, because the pattern admits no other units: m is 60
            // seconds, h 3600, and what remains is days.
            const qint64 factor = unit.startsWith(u'm') ? 60 : unit.startsWith(u'h') ? 3600 : 86400;
            // toLongLong clears `ok` when the digits do not fit. The cap of 100 years is
            // 3,153,600,000 seconds, which is 876,000 hours or 36,500 days. It is divided by the
            // factor before the comparison so that the product is computed only for counts within
            // it: 2h gives 2 * 3600 = 7200.
            bool ok = false;
            const qint64 count = match.captured(1).toLongLong(&ok);
            // Absurd lengths are treated as unreadable rather than overflowing into the past.
            seconds = ok && count <= 100LL * 365 * 86400 / factor ? count * factor : 0;
        }
        // Also catches "0m" and a duration with no text after it.
        if (seconds <= 0 || what.isEmpty())
            return answer(QStringLiteral(
                "Usage: /remind 30m <what> — e.g. /remind 2h check the deploy\nName an agent to "
                "make it ACT: /remind 2h @Claude check the deploy"));
        // A mention decides the kind of reminder: with one, an agent is set to act at that time;
        // without one, the user gets a notification.
        const Mentions mentions = parseMentions(what, c_.storage.agents());
        // An absolute time in milliseconds for the watcher: 30m is now + 1,800,000. The
        // notification below takes the delay itself.
        const qint64 at = c_.storage.clock().nowMs() + seconds * 1000;
        if (mentions.hasMention) {
            // Only the first mentioned agent gets the reminder. The prompt keeps the full text,
            // other mentions included, while the watcher's name is cut to 40 units.
            const QJsonObject agent = mentions.targets.first();
            createRoomWatcher(c_.storage,
                              QJsonObject{{"name", "Reminder: " + oneLine(what, 40)},
                                          {"agentId", agent.value("id")},
                                          {"threadId", c_.threadId},
                                          {"prompt", what},
                                          {"schedule", QJsonObject{{"kind", "once"}, {"at", at}}},
                                          {"enabled", true},
                                          {"onlyIfChanged", false}},
                              c_.zone);
            return answer("⏰ In " + args_[0] + ", @" + agent.value("name").toString() + " will: " + what +
                          "\n(runs while a device is open — see Automations)");
        }
        // Tested first because calling an empty std::function throws.
        if (c_.notify)
            c_.notify(QStringLiteral("⏰ Reminder"), what, seconds * 1000,
                      QJsonObject{{"roomsThreadId", c_.threadId}});
        answer("⏰ Reminder set for " + args_[0] + ": " + what);
    }

    void help() {
        QStringList lines{QStringLiteral("Commands:")};
        // The hint is optional, and its leading blank is added only with it: "/clear — …" but
        // "/invite @agent — …".
        for (const CommandInfo& command : commandList())
            lines.append(command.name + (command.hint.isEmpty() ? QString() : " " + command.hint) + " — " +
                         command.description);
        answer(lines.join(u'\n'));
    }

    // The subcommands are tested before any team name is looked up, so "new", "create", "del",
    // "delete" and "rm" are read as subcommands. A team's name is a single word here, since it is
    // taken from one argument.
    void team() {
        const QString sub = args_.value(0).toLower();
        if (args_.isEmpty()) {
            const QList<QJsonObject> teams = loadRoomTeams(c_.storage);
            if (teams.isEmpty())
                return answer(QStringLiteral("No teams yet. Create one: /team new <name> @a @b"));
            QStringList lines{QStringLiteral("Teams:")};
            for (const QJsonObject& team : teams) {
                // Members whose agent no longer exists are left out of the listing.
                QStringList names;
                for (const QJsonValue& id : team.value("agentIds").toArray())
                    if (const QString name = agentName(id.toString()); !name.isNull())
                        names.append(name);
                lines.append("• " + team.value("name").toString() + " — " + names.join(QStringLiteral(", ")));
            }
            lines.append(QString());
            lines.append(QStringLiteral("/team new <name> @a @b · /team <name> <task> · /team del <name>"));
            return answer(lines.join(u'\n'));
        }
        if (sub == u"new" || sub == u"create") {
            const QString name = args_.value(1);
            // Mentions are read from the words after the name, so the name itself cannot count as
            // a member. At least one known agent is required.
            const Mentions members = parseMentions(rest(2), c_.storage.agents());
            if (name.isEmpty() || !members.hasMention)
                return answer(QStringLiteral("Usage: /team new <name> @agent @agent"));
            QStringList ids, names;
            for (const QJsonObject& agent : members.targets) {
                ids.append(agent.value("id").toString());
                names.append(agent.value("name").toString());
            }
            const QJsonObject team = createRoomTeam(c_.storage, name, ids);
            return answer("✅ Team " + quoted(team.value("name").toString()) + " = " +
                          names.join(QStringLiteral(", ")));
        }
        if (sub == u"del" || sub == u"delete" || sub == u"rm") {
            const QString name = args_.value(1);
            // The name is tested first, so that a bare "/team del" asks storage for nothing.
            if (!name.isEmpty() && deleteRoomTeam(c_.storage, name))
                return answer("Deleted team " + quoted(name) + ".");
            return answer("No team named " + quoted(name) + ".");
        }
        // An unknown team is reported before a wrong place or a missing task, so a mistyped name
        // gets the answer that fits it.
        const auto team = getRoomTeam(c_.storage, args_[0]);
        if (!team)
            return answer("No team named " + quoted(args_[0]) + ". Type /team to list them.");
        if (!channel_)
            return answer(QStringLiteral("Dispatch a team inside a channel."));
        if (args_.size() < 2)
            return answer("Usage: /team " + team->value("name").toString() + " <task>");
        // The message becomes "@Ann @Bob fix the build". The dispatch reads the mentions again,
        // which sends the task to just these agents and adds those who are not yet in the channel.
        QStringList mentions;
        for (const QJsonValue& id : team->value("agentIds").toArray())
            if (const QString name = agentName(id.toString()); !name.isNull())
                mentions.append("@" + name);
        c_.send(mentions.join(u' ') + " " + rest(1));
    }

    void workflow() {
        const QString sub = args_.value(0).toLower();
        if (args_.isEmpty() || sub == u"list") {
            const QList<QJsonObject> workflows = loadRoomWorkflows(c_.storage);
            if (workflows.isEmpty())
                return answer(
                    QStringLiteral("No workflows. Create: /workflow new <name> | step one | step two"));
            QStringList lines{QStringLiteral("Workflows:")};
            for (const QJsonObject& workflow : workflows)
                lines.append("• " + workflow.value("name").toString() + " (" +
                             QString::number(workflow.value("steps").toArray().size()) + " steps)");
            lines.append(QString());
            lines.append(QStringLiteral(
                "/workflow new <name> | step | step · /workflow run <name> · /workflow del <name>"));
            return answer(lines.join(u'\n'));
        }
        if (sub == u"new" || sub == u"create") {
            // "new Release | build | ship" gives the parts Release, build and ship; empty parts
            // between bars are dropped. The first part is the name, so fewer than two means that
            // no step was given.
            QStringList parts;
            for (const QString& part : rest(1).split(u'|'))
                if (!part.trimmed().isEmpty())
                    parts.append(part.trimmed());
            if (parts.size() < 2)
                return answer(QStringLiteral("Usage: /workflow new <name> | step one | step two"));
            const QString name = parts.takeFirst();
            createRoomWorkflow(c_.storage, name, parts);
            return answer("✅ Workflow " + straight(name) + " saved (" + QString::number(parts.size()) +
                          " steps).");
        }
        if (sub == u"del" || sub == u"delete" || sub == u"rm") {
            const QString name = args_.value(1);
            if (!name.isEmpty() && deleteRoomWorkflow(c_.storage, name))
                return answer("Deleted workflow " + straight(name) + ".");
            return answer("No workflow " + straight(name) + ".");
        }
        // The word "run" may be left out. All remaining words form the name, so a workflow name
        // with blanks is found.
        const QString name = sub == u"run" ? rest(1) : rest(0);
        const auto workflow = getRoomWorkflow(c_.storage, name);
        if (!workflow)
            return answer("No workflow " + straight(name) + ". Type /workflow to list.");
        // The steps go out as one numbered message, "1. build" and "2. ship" below the heading;
        // the agent works through them in its reply, and nothing here tracks the progress.
        QStringList lines{"Run this workflow " + straight(workflow->value("name").toString()) +
                          ", working through each step in order:"};
        int number = 0;
        for (const QJsonValue& step : workflow->value("steps").toArray())
            lines.append(QString::number(++number) + ". " + step.toString());
        c_.send(lines.join(u'\n'));
    }

private:
    CommandContext& c_;
    QStringList args_;
    std::optional<QJsonObject> channel_;
};

} // namespace

// False means that the caller still has to send the text. With attachments even a known command is
// left alone, since the commands have no use for files.
bool runCommand(CommandContext& context, const QString& text, bool hasAttachments) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    if (hasAttachments || context.threadId.isEmpty())
        return false;
    QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    // Only the command word is lowered; removing it leaves `words` holding just the arguments.
    const QString command = words.takeFirst().toLower();
    Runner runner(context, words);
    if (command == u"/summary")
        runner.summary();
    else if (command == u"/clear")
        runner.clear();
    else if (command == u"/invite")
        runner.invite();
    else if (command == u"/remind")
        runner.remind();
    else if (command == u"/help")
        runner.help();
    else if (command == u"/team")
        runner.team();
    else if (command == u"/workflow" || command == u"/wf")
        runner.workflow();
    else
        return false;
    return true;
}

} // namespace tandry::rooms
