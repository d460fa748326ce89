#pragma once

#include <QString>
#include <functional>

namespace tandry {

// A branch name from what the user typed: lower case, every character outside a-z, 0-9, "-" and "_" made
// "-", runs of "-" made one, no "-" at either end, at most 50 characters.
QString cleanBranchName(const QString& typed);

// A fresh "adjective-noun" name; `random(bound)` draws 0..bound-1 (the system's generator when unset).
QString generateWorktreeName(const std::function<int(int bound)>& random = {});

// The folder of a worktree named `name`, relative to the repository's folder.
QString worktreeFolder(const QString& name);

} // namespace tandry
