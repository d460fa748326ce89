#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tandry {

// One entry of `git status --porcelain=v2`.
struct PorcelainFile {
    QChar index;      // X
    QChar workingDir; // Y
    QString path;
    std::optional<QString> from; // the original path of a rename or copy
    std::optional<int> renameScore;
};

struct PorcelainBranch {
    std::optional<QString> oid;
    std::optional<QString> head;
    std::optional<QString> upstream;
    std::optional<int> ahead;
    std::optional<int> behind;
};

struct PorcelainStatus {
    QList<PorcelainFile> files;
    QStringList staged, modified, created, deleted, renamed, conflicted, notAdded, ignored;
    PorcelainBranch branch;
    std::optional<int> stashCount;
};

struct NumstatFile {
    QString file;
    int insertions = 0;
    int deletions = 0;
    bool binary = false;
};

struct Numstat {
    QList<NumstatFile> files;
    int insertions = 0;
    int deletions = 0;
    int changes() const { return insertions + deletions; }
    int changed() const { return int(files.size()); }
};

PorcelainStatus parsePorcelainV2(const QString& output);
Numstat parseNumstat(const QString& output);

// A session's git summary.
struct GitStatus {
    std::optional<QString> branch;
    bool isDirty = false;
    int modifiedCount = 0;
    int untrackedCount = 0;
    int stagedCount = 0;
    int stagedLinesAdded = 0;
    int stagedLinesRemoved = 0;
    int unstagedLinesAdded = 0;
    int unstagedLinesRemoved = 0;
    int linesAdded = 0;
    int linesRemoved = 0;
    int linesChanged = 0;
    qint64 lastUpdatedAt = 0;
    std::optional<QString> upstreamBranch;
    std::optional<int> aheadCount;
    std::optional<int> behindCount;
    std::optional<int> stashCount;

    QJsonObject toJson() const;
};

GitStatus buildGitStatus(const QString& porcelain, const QString& unstagedNumstat,
                         const QString& stagedNumstat, qint64 now);

struct GitFileEntry {
    QString fileName;
    QString filePath;
    QString fullPath;
    QString status; // "modified", "added", "deleted", "renamed" or "untracked"
    bool isStaged = false;
    int linesAdded = 0;
    int linesRemoved = 0;
    std::optional<QString> oldPath;
    bool operator==(const GitFileEntry&) const = default;
};

struct GitStatusFiles {
    QList<GitFileEntry> stagedFiles;
    QList<GitFileEntry> unstagedFiles;
    std::optional<QString> branch;
    int totalStaged() const { return int(stagedFiles.size()); }
    int totalUnstaged() const { return int(unstagedFiles.size()); }
};

// The separator between the two numstat outputs of the combined diff command.
inline constexpr auto kStagedMarker = "---STAGED---";

// The git commands run in a session's folder. None of them runs a program that the repository's settings
// name: no file-system monitor hook, no text-conversion driver, no external diff.
namespace gitcommand {
inline constexpr auto kIsWorkTree = "git -c core.fsmonitor=false rev-parse --is-inside-work-tree";
inline constexpr auto kStatus =
    "git -c core.fsmonitor=false status --porcelain=v2 --branch --show-stash --untracked-files=all";
inline constexpr auto kStatusForFiles =
    "git -c core.fsmonitor=false status --porcelain=v2 --branch --untracked-files=all";
inline constexpr auto kUnstagedNumstat =
    "git -c core.fsmonitor=false diff --no-ext-diff --no-textconv --numstat";
inline constexpr auto kStagedNumstat =
    "git -c core.fsmonitor=false diff --no-ext-diff --no-textconv --cached --numstat";
// Unstaged counts against the last commit, the marker, then the staged counts.
inline constexpr auto kCombinedNumstat =
    "git -c core.fsmonitor=false diff --no-ext-diff --no-textconv --numstat HEAD && echo \"---STAGED---\" && "
    "git -c core.fsmonitor=false diff --no-ext-diff --no-textconv --cached --numstat";
} // namespace gitcommand

// Builds the changed-file lists from the porcelain output and the combined "unstaged, marker, staged"
// numstat.
GitStatusFiles buildGitStatusFiles(const QString& porcelain, const QString& combinedNumstat);

} // namespace tandry
