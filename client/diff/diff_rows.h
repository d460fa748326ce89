#pragma once

#include "diff/unified_diff.h"

#include <QList>
#include <QString>

namespace tandry {

// A stretch of a drawn line's content and how it is coloured.
struct DiffSpan {
    enum class Style { Text, LeadingDot, InlineAdded, InlineRemoved };
    QString text;
    Style style = Style::Text;
    bool operator==(const DiffSpan&) const = default;
};

// One row of a drawn diff: a hunk header or a line.
struct DiffRow {
    enum class Kind { Header, Line };
    Kind kind = Kind::Line;
    QString header; // "@@ -7,7 +7,7 @@" for a header
    DiffLine::Type type = DiffLine::Type::Normal;
    QString number; // padded on the left to 3 characters
    QString mark;   // " + ", " - " or three blanks
    QList<DiffSpan> spans;
};

// "@@ -oldStart,oldLines +newStart,newLines @@".
QString hunkHeader(const DiffHunk& hunk);

// The old number of a kept or removed line, the new number of an added one, padded to 3 characters.
QString paddedLineNumber(const DiffLine& line);

// A line's content as drawn: leading blanks become middle dots; without tokens trailing white space goes,
// with tokens every token keeps its place and added or removed ones are marked.
QList<DiffSpan> contentSpans(const DiffLine& line);

// Every hunk's lines in order, with a header before every hunk but the first.
QList<DiffRow> diffRows(const UnifiedDiff& diff);

} // namespace tandry
