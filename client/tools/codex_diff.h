#pragma once

#include <QString>

namespace tandry {

// The two sides of a Codex unified diff and the file it names, for a side-by-side-free diff view.
struct CodexDiff {
    QString oldText;
    QString newText;
    QString fileName; // from the last "+++ " line, without "b/"; empty when there was none
    bool operator==(const CodexDiff&) const = default;
};

// Reads a unified diff line by line. Header lines ("diff --git", "index ", "---", "+++ ", "new file mode",
// "deleted file mode") are skipped, hunk headers start the hunk lines. While a hunk header's line counts say
// that more lines belong to the hunk, its lines are content even when they begin with "---" or "+++" (a
// removed "--x" or an added "++x"). Anything that is not a diff gives empty texts; nothing fails.
CodexDiff parseCodexDiff(const QString& unifiedDiff);

} // namespace tandry
