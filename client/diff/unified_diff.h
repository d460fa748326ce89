#pragma once

#include "diff/word_diff.h"

#include <QList>
#include <QString>
#include <atomic>
#include <optional>

namespace tandry {

struct DiffLine {
    enum class Type { Normal, Remove, Add };
    Type type = Type::Normal;
    QString content;       // without its line break
    int oldLineNumber = 0; // from 1; 0 for an added line
    int newLineNumber = 0; // from 1; 0 for a removed line
    // Only on a removed and an added line paired as one changed line: the word diff of the pair.
    std::optional<QList<DiffToken>> tokens;
    bool operator==(const DiffLine&) const = default;
};

struct DiffHunk {
    int oldStart = 1;
    int oldLines = 0;
    int newStart = 1;
    int newLines = 0;
    QList<DiffLine> lines;
};

struct UnifiedDiff {
    QList<DiffHunk> hunks;
    int additions = 0;
    int deletions = 0;
    bool cancelled = false; // stopped before the end: nothing in it is meant to be shown
};

// The lines of a text as a line diff sees them: each with its final line break, no empty piece after the
// last break.
QList<QStringView> splitLinesKeepingBreaks(const QString& text);

// Every line of both texts in order and numbered, each added line paired with the most similar removed line
// before it (above 0.3, the earliest among equals) for a word diff of the two; then hunks of changes with
// `contextLines` lines of context around each, merged where they would meet. A diff too large to compare
// exhaustively stays a correct diff but may be longer than the shortest one, and pairs lines by their place
// (LinePairer).
UnifiedDiff calculateUnifiedDiff(const QString& oldText, const QString& newText, int contextLines = 3);
// The same, giving up soon after `stop` is set (from any thread): the result is then marked cancelled.
UnifiedDiff calculateUnifiedDiff(const QString& oldText, const QString& newText, int contextLines,
                                 const std::atomic_bool* stop);

// The grouping step alone, for lines already numbered.
QList<DiffHunk> groupIntoHunks(const QList<DiffLine>& lines, int contextLines);

} // namespace tandry
