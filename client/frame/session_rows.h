#pragma once

#include "store/storage.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tandry::frame {

// One row of the session list as drawn: the active sessions come as project headers followed by their
// sessions (one card per project, its machines in name order), then day headers and finished sessions.
struct SessionRow {
    enum class Kind { Project, Active, DayHeader, Finished };
    Kind kind = Kind::Finished;
    QString key;         // stable across updates: "project-<path>", "session-<id>", "header-<title>-<pos>"
    QString sessionId;   // Active, Finished
    QString title;       // Project: display path; DayHeader: its title
    QString machineName; // Active: the name of its machine group
    bool firstOfMachine = false; // Active: the first row of its machine group within the card
    int machinesInCard = 0;      // Active: how many machine groups its project's card holds
    QStringList projectSessions; // Project: its sessions, first machine group's first session first
    bool roundedTop = false;     // the first row of a card
    bool roundedBottom = false;  // the last row of a card (12 points of space below)
    bool operator==(const SessionRow&) const = default;
};

struct SessionRowOptions {
    bool hideInactiveSessions = false;
    bool compact = false; // names a session without a machine by the translated "unknown"
    QString unknownWord = QStringLiteral("unknown");
};

// The rows for the store's current list; empty while the list is not ready.
std::vector<SessionRow> buildSessionRows(const StoreState& state, const SessionRowOptions& options);

// A machine group's name: its display name, else its host, else the key; "<unknown>" for a session that names
// no machine.
QString machineGroupName(const QString& machineKey, const QJsonObject* activeMachine,
                         const QString& unknownWord = QStringLiteral("unknown"));

// The time a project's header shows: its sessions' newest message time, else last message time, else
// creation.
double projectLatestTime(const StoreState& state, const QStringList& sessionIds);

// The session list's time label: the clock time today, "Yesterday" the day before, the weekday within a week,
// else "MM-DD-YYYY"; empty without a time.
QString formatRelativeListTime(double time, qint64 now, const QTimeZone& zone,
                               const QString& yesterday = QStringLiteral("Yesterday"));

// "2/5" while some of the session's todos are not completed; empty otherwise.
QString taskBadge(const Session& session);

} // namespace tandry::frame
