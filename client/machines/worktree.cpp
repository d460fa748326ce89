#include "machines/worktree.h"

#include "machines/worktree_name.h"
#include "sync/operations.h"

namespace tandry {

namespace {

constexpr int maxAttempts = 4; // the name, then -2, -3, -4

} // namespace

QCoro::Task<WorktreeResult> createWorktree(MachineShell shell, QString baseFolder,
                                           std::optional<QString> name, std::function<int(int)> random) {
    // The cleaned name holds only a-z, 0-9, "-" and "_", so it is safe inside the command; one with nothing
    // left (only marks were typed) gets a generated name rather than a broken command.
    QString branch = name ? cleanBranchName(*name) : QString();
    if (branch.isEmpty())
        branch = generateWorktreeName(random);

    const ShellResult repository = co_await shell(QStringLiteral("git rev-parse --git-dir"), baseFolder);
    if (!repository.success)
        co_return WorktreeResult{false, {}, {}, QStringLiteral("Not a Git repository")};

    ShellResult attempt;
    for (int i = 1; i <= maxAttempts; ++i) {
        const QString tried = i == 1 ? branch : branch + QStringLiteral("-%1").arg(i);
        const QString command =
            QStringLiteral("git worktree add -b ") + tried + QLatin1Char(' ') + worktreeFolder(tried);
        attempt = co_await shell(command, baseFolder);
        if (attempt.success)
            co_return WorktreeResult{true, baseFolder + QLatin1Char('/') + worktreeFolder(tried), tried,
                                     std::nullopt};
        if (!attempt.stderrText.contains(QStringLiteral("already exists")))
            break;
    }
    const QString error =
        attempt.stderrText.isEmpty() ? QStringLiteral("Failed to create worktree") : attempt.stderrText;
    co_return WorktreeResult{false, {}, {}, error};
}

QCoro::Task<WorktreeResult> createWorktree(Sync& sync, QString machineId, QString baseFolder,
                                           std::optional<QString> name) {
    // The engine outlives every screen that starts a session, so the reference stays valid across the awaits.
    MachineShell shell = [&sync, machineId](QString command, QString cwd) {
        return machineBash(sync, machineId, std::move(command), std::move(cwd));
    };
    co_return co_await createWorktree(std::move(shell), std::move(baseFolder), std::move(name));
}

} // namespace tandry
