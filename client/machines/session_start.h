#pragma once

#include "machines/machine_folders.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace tandry {

// The machine a new-session screen opens with: the most recent one of `recent` that is active, else the
// first active machine (`activeMachines` newest first), else none.
std::optional<QString> initialMachine(const std::vector<QJsonObject>& activeMachines,
                                      const QList<RecentMachinePath>& recent);

// The alert text for a start that failed after the session was asked for.
QString startFailureMessage(const QString& failure);

// The title a handed-over task is linked under: "Work on: " for a prompt that asks to work on it, else
// "Clarify: ".
QString taskLinkTitle(const QString& handedOverPrompt, const QString& taskTitle);

// The machine's metadata after a rename: every member kept, `displayName` the trimmed text, or left out
// when that is empty (so the host name shows again).
QJsonObject renamedMachineMetadata(const QJsonObject& metadata, const QString& typed);

// The alert text for a launch from the machine screen that failed with `failure`.
QString launchFailureMessage(const QString& failure);

// What the machine screen does with the daemon's answer to a launch: open the new session, ask to create the
// folder, or show an alert. A "success" that names no session is a failure, not a route to nowhere.
struct LaunchOutcome {
    enum Kind { OpenSession, ApproveDirectory, Alert };
    Kind kind = Alert;
    QString value; // the session id, the folder to approve, or the alert's message
    bool operator==(const LaunchOutcome&) const = default;
};
LaunchOutcome launchOutcome(const QJsonObject& answer);

} // namespace tandry
