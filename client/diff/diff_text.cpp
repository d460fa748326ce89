/*
 * Labels and numbers the lines of a printed unified diff in one pass. A hunk header sets how many
 * old and new lines follow and where their numbers start; each line then uses up its share, and
 * the counts decide whether a first character means a change or something outside a hunk. The last
 * two functions turn a line's number and kind into text for display.
 */
#include "diff/diff_text.h"

#include <QRegularExpression>

#include <optional>

namespace tandry {

namespace {

struct HunkRange {
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
};

// "@@ -12,4 +12,5 @@ heading"; a count left out is 1.
std::optional<HunkRange> hunkRange(const QString& line) {
    // Compiled once and reused. The pattern is open at the end, so a heading may follow the second
    // "@@".
    static const QRegularExpression header(QStringLiteral(R"(^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@)"));
    const QRegularExpressionMatch match = header.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // A group that took no part in the match captures an empty string. "@@ -3 +3,2 @@" gives
    // counts 1 and 2, while a written 0 stays 0.
    const auto number = [&match](int group) {
        return match.captured(group).isEmpty() ? 1 : match.captured(group).toInt();
    };
    return HunkRange{match.captured(1).toInt(), number(2), match.captured(3).toInt(), number(4)};
}

// A line outside any hunk, by its first characters.
DiffTextLine::Kind kindOutsideHunk(const QString& line) {
    // Tested before the single "+" and "-", which would otherwise claim these lines.
    if (line.startsWith(QLatin1String("+++")) || line.startsWith(QLatin1String("---")))
        return DiffTextLine::Kind::FileHeader;
    if (line.startsWith(QLatin1String("@@")))
        return DiffTextLine::Kind::Hunk;
    if (line.startsWith(u'+'))
        return DiffTextLine::Kind::Added;
    if (line.startsWith(u'-'))
        return DiffTextLine::Kind::Removed;
    return DiffTextLine::Kind::Context;
}

} // namespace

QList<DiffTextLine> numberedDiffText(const QString& diff) {
    QList<DiffTextLine> lines;
    // Splitting an empty string would give one empty line instead of none.
    if (diff.isEmpty())
        return lines;
    QString text = diff;
    // Only one line break goes, so a text ending in two keeps an empty last line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    int oldLeft = 0, newLeft = 0; // lines the current hunk still holds
    int oldNext = 0, newNext = 0;
    for (const QString& raw : text.split(u'\n')) {
        DiffTextLine line;
        line.text = raw;
        const bool inHunk = oldLeft > 0 || newLeft > 0;
        if (inHunk && raw.startsWith(u'\\')) { // "\ No newline at end of file": counts for neither side
            line.kind = DiffTextLine::Kind::Context;
        } else if (inHunk && raw.startsWith(u'-') && oldLeft > 0) {
            line.kind = DiffTextLine::Kind::Removed;
            line.oldNumber = oldNext++;
            --oldLeft;
        } else if (inHunk && raw.startsWith(u'+') && newLeft > 0) {
            line.kind = DiffTextLine::Kind::Added;
            line.newNumber = newNext++;
            --newLeft;
        } else if (inHunk && (raw.isEmpty() || raw.startsWith(u' ')) && oldLeft > 0 && newLeft > 0) {
            // A completely empty line also counts as kept, as when the blank that marks it has
            // been stripped.
            line.kind = DiffTextLine::Kind::Context;
            line.oldNumber = oldNext++;
            line.newNumber = newNext++;
            --oldLeft;
            --newLeft;
        } else {
            // Outside a hunk, or a line the header's counts do not allow: no numbers from here on.
            oldLeft = newLeft = 0;
            line.kind = kindOutsideHunk(raw);
            if (const auto range = line.kind == DiffTextLine::Kind::Hunk ? hunkRange(raw) : std::nullopt) {
                // After "@@ -12,4 +12,5 @@" a kept line is numbered 12 on both sides and leaves 3
                // and 4; an added line then gets new number 13 and leaves 3 and 3.
                oldLeft = range->oldCount;
                newLeft = range->newCount;
                oldNext = range->oldStart;
                newNext = range->newStart;
            }
        }
        lines.append(line);
    }
    return lines;
}

QString shownLineNumber(const DiffTextLine& line) {
    // Kept lines show their old number. Zero means no number and gives an empty string.
    const int number = line.kind == DiffTextLine::Kind::Added ? line.newNumber : line.oldNumber;
    return number > 0 ? QString::number(number).rightJustified(3, u' ') : QString();
}

QString diffTextKindName(DiffTextLine::Kind kind) {
    // Without a default label a compiler can warn about a kind not handled here; Context falls
    // through to the last return.
    switch (kind) {
    case DiffTextLine::Kind::FileHeader:
        return QStringLiteral("fileHeader");
    case DiffTextLine::Kind::Hunk:
        return QStringLiteral("hunk");
    case DiffTextLine::Kind::Added:
        return QStringLiteral("added");
    case DiffTextLine::Kind::Removed:
        return QStringLiteral("removed");
    case DiffTextLine::Kind::Context:
        break;
    }
    return QStringLiteral("context");
}

} // namespace tandry
