#pragma once

#include "sync/remote_results.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

class Sync;

struct WorktreeResult {
    bool success = false;
    QString worktreePath;
    QString branchName;
    std::optional<QString> error;
    bool operator==(const WorktreeResult&) const = default;
};

// Runs a shell command in a folder on the machine.
using MachineShell = std::function<QCoro::Task<ShellResult>(QString command, QString cwd)>;

// A fresh git worktree and branch under the base folder's ".dev/worktree/": the branch is the cleaned `name`,
// else a generated one; a name taken already is tried again as name-2, -3 and -4. Fails with "Not a Git
// repository", or with the last attempt's error output.
QCoro::Task<WorktreeResult> createWorktree(MachineShell shell, QString baseFolder,
                                           std::optional<QString> name, std::function<int(int)> random = {});

// The same through the machine's shell command of the sync engine.
QCoro::Task<WorktreeResult> createWorktree(Sync& sync, QString machineId, QString baseFolder,
                                           std::optional<QString> name);

} // namespace tandry
