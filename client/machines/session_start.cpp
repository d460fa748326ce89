/*
 * Pure decisions behind starting sessions and renaming machines: the functions work from their
 * arguments and touch neither network nor storage. Failures are recognised by case-sensitive
 * substrings of their text, so the phrases tested here must match the wording of whatever reports
 * the failure. `launchOutcome` sorts a launch's answer and passes a failure's text through
 * `launchFailureMessage`, which shares its general hint with `startFailureMessage`.
 */
#include "machines/session_start.h"

namespace tandry {

namespace {

const QString daemonHint =
    QStringLiteral("Failed to start session. Make sure the daemon is running on the target machine.");

} // namespace

std::optional<QString> initialMachine(const std::vector<QJsonObject>& activeMachines,
                                      const QList<RecentMachinePath>& recent) {
    const auto isActive = [&activeMachines](const QString& id) {
        for (const QJsonObject& machine : activeMachines) {
            if (machine.value(QStringLiteral("id")).toString() == id)
                return true;
        }
        return false;
    };
    // The order of `recent` decides, not that of the active machines: recent B, A with active A, B
    // gives B.
    for (const RecentMachinePath& entry : recent) {
        if (isActive(entry.machineId))
            return entry.machineId;
    }
    if (activeMachines.empty())
        return std::nullopt;
    // An entry without a string "id" gives an empty string here, not nullopt.
    return activeMachines.front().value(QStringLiteral("id")).toString();
}

QString startFailureMessage(const QString& failure) {
    // Tested first, so a text holding both phrases counts as a timeout.
    if (failure.contains(QStringLiteral("timeout")))
        return QStringLiteral(
            "Session startup timed out. The machine may be slow or the daemon may not be responding.");
    if (failure.contains(QStringLiteral("Socket not connected")))
        return QStringLiteral("Not connected to server. Check your internet connection.");
    return daemonHint;
}

QString taskLinkTitle(const QString& handedOverPrompt, const QString& taskTitle) {
    return (handedOverPrompt.startsWith(QStringLiteral("Work on this task:")) ? QStringLiteral("Work on: ")
                                                                              : QStringLiteral("Clarify: ")) +
           taskTitle;
}

QJsonObject renamedMachineMetadata(const QJsonObject& metadata, const QString& typed) {
    QJsonObject renamed = metadata;
    // Trimming before the test makes "   " remove the name, while "  Lab box " stores "Lab box".
    const QString name = typed.trimmed();
    if (name.isEmpty())
        renamed.remove(QStringLiteral("displayName"));
    else
        renamed.insert(QStringLiteral("displayName"), name);
    return renamed;
}

QString launchFailureMessage(const QString& failure) {
    return failure.contains(QStringLiteral("Failed to spawn session")) ? daemonHint : failure;
}

LaunchOutcome launchOutcome(const QJsonObject& answer) {
    const QString type = answer.value(QStringLiteral("type")).toString();
    const QJsonValue sessionId = answer.value(QStringLiteral("sessionId"));
    if (type == u"success" && sessionId.isString() && !sessionId.toString().isEmpty())
        return {LaunchOutcome::OpenSession, sessionId.toString()};
    const QJsonValue directory = answer.value(QStringLiteral("directory"));
    if (type == u"requestToApproveDirectoryCreation" && directory.isString() &&
        !directory.toString().isEmpty())
        return {LaunchOutcome::ApproveDirectory, directory.toString()};
    // The call folds a failed request into an error answer of its own wording.
    const QString message = answer.value(QStringLiteral("errorMessage")).toString();
    // Without a message the stand-by text is the very phrase `launchFailureMessage` turns into the
    // daemon hint; a message of another wording is shown unchanged.
    return {LaunchOutcome::Alert,
            launchFailureMessage(message.isEmpty() ? QStringLiteral("Failed to spawn session") : message)};
}

} // namespace tandry
