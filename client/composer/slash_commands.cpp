/*
 * Builds the list of slash commands offered for a session and searches it. allCommands() gathers
 * what the stored sessions report, reportedCommands() picks the one list that applies, and
 * commandList() merges it with the built-ins; searchCommands() then narrows the result to a query.
 * Names are kept without the leading slash throughout, and comparisons are exact and
 * case-sensitive except in the fuzzy search. Apart from tables built once on first use there is no
 * state, so each call reflects the store at that moment.
 */
#include "composer/slash_commands.h"

#include "store/storage.h"
#include "sync/fuzzy_matcher.h"

#include <QHash>
#include <QJsonArray>

namespace tandry::composer {

const QStringList& ignoredCommands() {
    static const QStringList ignored{"add-dir",
                                     "agents",
                                     "config",
                                     "statusline",
                                     "bashes",
                                     "settings",
                                     "cost",
                                     "doctor",
                                     "exit",
                                     "help",
                                     "ide",
                                     "install-github-app",
                                     "mcp",
                                     "migrate-installer",
                                     "model",
                                     "pr-comments",
                                     "release-notes",
                                     "status",
                                     "bug",
                                     "review",
                                     "security-review",
                                     "terminal-setup",
                                     "upgrade",
                                     "vim",
                                     "permissions",
                                     "hooks",
                                     "export",
                                     "logout",
                                     "login"};
    return ignored;
}

const QList<SlashCommand>& builtInCommands() {
    static const QList<SlashCommand> builtIns{{"compact", "Compact the conversation history"},
                                              {"clear", "Clear the conversation"},
                                              {"memory", "Edit project memory files"},
                                              {"init", "Scan project and create CLAUDE.md"}};
    return builtIns;
}

QString commandDescription(const QString& command) {
    static const QHash<QString, QString> descriptions = [] {
        QHash<QString, QString> table{
            {"help", "Show available commands"},  {"reset", "Reset the session"},
            {"export", "Export conversation"},    {"debug", "Show debug information"},
            {"status", "Show connection status"}, {"stop", "Stop current operation"},
            {"abort", "Abort current operation"}, {"cancel", "Cancel current operation"}};
        // The built-ins' descriptions are taken from their own list, so those texts are kept in
        // one place.
        for (const SlashCommand& builtIn : builtInCommands())
            table.insert(builtIn.command, builtIn.description);
        return table;
    }();
    // A command that is not in the table gets an empty string, which the callers treat as having
    // no description.
    return descriptions.value(command);
}

// With A on m1 reporting nothing, B on m2 reporting "x" and C on m1 reporting "y", asking for A
// gives "y": B comes first but is on another machine. If A had no machine id, the answer would be
// "x". Lists are never combined; one session's list is returned whole.
QStringList reportedCommands(const QString& sessionId, const QList<SessionCommands>& sessions) {
    const auto self = std::find_if(sessions.begin(), sessions.end(),
                                   [&](const SessionCommands& s) { return s.sessionId == sessionId; });
    if (self != sessions.end() && !self->slashCommands.isEmpty())
        return self->slashCommands;
    // An unknown session id is treated like a session without a machine, so it borrows from the
    // first session that reports anything.
    const QString machineId = self != sessions.end() ? self->machineId : QString();
    for (const SessionCommands& other : sessions) {
        if (other.slashCommands.isEmpty() || other.sessionId == sessionId)
            continue;
        if (machineId.isEmpty() || other.machineId == machineId)
            return other.slashCommands;
    }
    return {};
}

// Reported "compact", "help", "deploy-preview" and "debug" give compact, clear, memory, init,
// deploy-preview, debug: "compact" is already there, "help" is ignored, and "deploy-preview" is
// added without a description.
QList<SlashCommand> commandList(const QStringList& reported) {
    QList<SlashCommand> commands = builtInCommands();
    for (const QString& command : reported) {
        if (command.isEmpty() || ignoredCommands().contains(command))
            continue;
        // Looks through the growing list, not just the built-ins, so a name reported twice is also
        // added once.
        const bool present = std::any_of(commands.begin(), commands.end(),
                                         [&](const SlashCommand& c) { return c.command == command; });
        if (!present)
            commands.append({command, commandDescription(command)});
    }
    return commands;
}

// Collects all sessions and not only the requested one, since reportedCommands() may have to
// borrow from another. Entries that are not strings are skipped, and a session without metadata
// still takes part with an empty list.
QList<SlashCommand> allCommands(const Storage& storage, const QString& sessionId) {
    QList<SessionCommands> sessions;
    for (const Session& session : storage.allSessions()) {
        SessionCommands entry{session.id(), session.metadataText(QStringLiteral("machineId")), {}};
        if (session.metadata)
            for (const QJsonValue& command :
                 session.metadata->value(QStringLiteral("slashCommands")).toArray())
                if (command.isString())
                    entry.slashCommands.append(command.toString());
        sessions.append(std::move(entry));
    }
    return commandList(reportedCommands(sessionId, sessions));
}

QList<SlashCommand> searchCommands(const QList<SlashCommand>& commands, const QString& query, int limit,
                                   double threshold) {
    // The lower bound matters: mid() takes a length of -1 as "up to the end", so a negative limit
    // would return the whole list instead of nothing.
    if (query.trimmed().isEmpty())
        return commands.mid(0, qMax(0, limit));
    // The weights follow the order of the fields in each record: name first, description second.
    FuzzyMatcher matcher({0.7, 0.3}, threshold);
    QList<QStringList> records;
    records.reserve(commands.size());
    for (const SlashCommand& command : commands)
        records.append({command.command, command.description});
    matcher.setRecords(std::move(records));
    QList<SlashCommand> found;
    // A result refers to its record by position. That works as an index into commands because the
    // records were added in the same order with none left out.
    for (const FuzzyMatcher::Result& result : matcher.search(query, limit))
        found.append(commands[result.index]);
    return found;
}

} // namespace tandry::composer
