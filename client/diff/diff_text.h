#pragma once

#include <QList>
#include <QString>

namespace tandry {

// One line of a unified diff as git prints it, with the numbers its hunk header gives it.
struct DiffTextLine {
    enum class Kind { FileHeader, Hunk, Added, Removed, Context };
    Kind kind = Kind::Context;
    QString text;      // the line as printed, without its line break
    int oldNumber = 0; // 0: the line has none
    int newNumber = 0;
    bool operator==(const DiffTextLine&) const = default;
};

// The lines of git's unified diff text, numbered from the hunk headers ("@@ -12,4 +12,5 @@"). Inside a hunk a
// line is what its first character says for as long as the header's counts last, so a removed "-- note" or an
// added "++i;" is a change, not a file header; the lines around the hunks (diff --git, index, ---, +++) carry
// no numbers. A final line break ends the last line rather than starting an empty one.
QList<DiffTextLine> numberedDiffText(const QString& diff);

// The number a diff text line shows: the new one of an added line, else the old one; padded on the left to 3
// characters, or empty for a line without one.
QString shownLineNumber(const DiffTextLine& line);

// "fileHeader", "hunk", "added", "removed" or "context".
QString diffTextKindName(DiffTextLine::Kind kind);

} // namespace tandry
