#pragma once

#include "sync/remote_results.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

class Sync;

// What the agent is told when the user aborts a tool use.
extern const QString kAbortReason;

struct PermissionOptions {
    std::optional<QString> mode;
    std::optional<QStringList> allowTools;
    std::optional<QString> decision; // "approved", "approved_for_session", "denied" or "abort"
};

struct BashRequest {
    QString command;
    QString cwd;
    int timeoutMs = 0;
};

// Calls on a running session. The permission answers and abort raise their failure; the others fold it into
// their result.
QCoro::Task<> sessionAbort(Sync& sync, QString sessionId);
QCoro::Task<> sessionAllow(Sync& sync, QString sessionId, QString requestId, PermissionOptions options = {});
QCoro::Task<> sessionDeny(Sync& sync, QString sessionId, QString requestId, PermissionOptions options = {});
QCoro::Task<> sessionAnswerQuestion(Sync& sync, QString sessionId, QString requestId, QJsonArray answers);
QCoro::Task<ShellResult> sessionBash(Sync& sync, QString sessionId, BashRequest request);
QCoro::Task<QJsonObject> sessionReadFile(Sync& sync, QString sessionId, QString path);
QCoro::Task<RipgrepResult> sessionRipgrep(Sync& sync, QString sessionId, QStringList args, QString cwd);
QCoro::Task<QJsonObject> sessionKill(Sync& sync, QString sessionId);
// 2xx or 404 removes the session locally and succeeds.
QCoro::Task<QJsonObject> sessionDelete(Sync& sync, QString sessionId);

struct SpawnRequest {
    QString machineId;
    QString directory;
    bool approvedNewDirectoryCreation = false;
    QString token; // empty: none sent
    QString agent; // empty: none sent, the daemon's default agent
};

// Calls on a machine's daemon.
QCoro::Task<QJsonObject> machineSpawnNewSession(Sync& sync, SpawnRequest request);
QCoro::Task<QJsonValue> machineStopDaemon(Sync& sync, QString machineId);
QCoro::Task<ShellResult> machineBash(Sync& sync, QString machineId, QString command, QString cwd);
QCoro::Task<QJsonObject> machineListDirectory(Sync& sync, QString machineId, QString path);

struct MachineMetadataUpdate {
    double version = 0;
    QString metadata; // sealed, as the server holds it
};
// Writes the machine's metadata, merging the server's copy (keeping the new display name) on a version
// conflict.
QCoro::Task<MachineMetadataUpdate> machineUpdateMetadata(Sync& sync, QString machineId, QJsonObject metadata,
                                                         double expectedVersion, int retries = 3);

} // namespace tandry
