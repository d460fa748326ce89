#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tandry {
class Storage;
}

namespace tandry::composer {

struct SlashCommand {
    QString command;
    QString description; // empty: none
    bool operator==(const SlashCommand&) const = default;
};

// Commands the agent reports that make no sense from here; never suggested.
const QStringList& ignoredCommands();
// "compact", "clear", "memory", "init": always first, in this order.
const QList<SlashCommand>& builtInCommands();
// The fixed English description of a known command, else empty.
QString commandDescription(const QString& command);

// What one session contributes to the command lists.
struct SessionCommands {
    QString sessionId;
    QString machineId;
    QStringList slashCommands;
};

// The commands a session reports, or, when it reports none, those of the first session of `sessions` (in
// store order) on the same machine (any machine when this one has none) that reports some.
QStringList reportedCommands(const QString& sessionId, const QList<SessionCommands>& sessions);

// The built-ins followed by the reported commands, without ignored ones and duplicates.
QList<SlashCommand> commandList(const QStringList& reported);

// The commands of a session as the store knows them.
QList<SlashCommand> allCommands(const Storage& storage, const QString& sessionId);

// A blank query gives the first `limit` commands; otherwise fuzzy matches on the name (weight 0.7) and the
// description (0.3), best first.
QList<SlashCommand> searchCommands(const QList<SlashCommand>& commands, const QString& query, int limit = 10,
                                   double threshold = 0.3);

} // namespace tandry::composer
