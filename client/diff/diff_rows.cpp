/*
 * Turns the hunks of a computed diff into rows ready to draw. diffRows walks the hunks and builds
 * each line's number, mark and spans through the helpers above it, which depend only on their
 * arguments.
 */
#include "diff/diff_rows.h"

namespace tandry {

namespace {

const QChar kMiddleDot(0x00B7);

// Appends `text` with its leading spaces (only spaces) drawn as dots.
void appendWithDots(QList<DiffSpan>& spans, const QString& text, DiffSpan::Style style) {
    // "  x = 1" becomes a span of two dots and a span "x = 1". A text of spaces alone gives just
    // the dots, an empty one gives nothing, and a tab ends the count.
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ')
        ++blanks;
    if (blanks > 0)
        spans.append({QString(blanks, kMiddleDot), DiffSpan::Style::LeadingDot});
    if (blanks < text.size())
        spans.append({text.mid(blanks), style});
}

// Drops tabs and carriage returns as well as spaces; a text of white space alone becomes empty.
QString withoutTrailingSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString hunkHeader(const DiffHunk& hunk) {
    return QStringLiteral("@@ -%1,%2 +%3,%4 @@")
        .arg(hunk.oldStart)
        .arg(hunk.oldLines)
        .arg(hunk.newStart)
        .arg(hunk.newLines);
}

QString paddedLineNumber(const DiffLine& line) {
    // Padding never shortens: 7 becomes "  7", while 1234 stays four characters wide.
    const int number = line.type == DiffLine::Type::Add ? line.newLineNumber : line.oldLineNumber;
    return QString::number(number).rightJustified(3, u' ');
}

QList<DiffSpan> contentSpans(const DiffLine& line) {
    QList<DiffSpan> spans;
    if (!line.tokens) {
        // Trimmed before the dots are made, so a line of blanks alone ends up with no spans.
        appendWithDots(spans, withoutTrailingSpace(line.content), DiffSpan::Style::Text);
        return spans;
    }
    // Stays true past empty tokens, so the dots go to the first token that has text. Spaces at the
    // start of later tokens are kept as they are.
    bool first = true;
    for (const DiffToken& token : *line.tokens) {
        // A token marked both added and removed is drawn as added.
        const DiffSpan::Style style = token.added     ? DiffSpan::Style::InlineAdded
                                      : token.removed ? DiffSpan::Style::InlineRemoved
                                                      : DiffSpan::Style::Text;
        if (first && !token.value.isEmpty()) {
            appendWithDots(spans, token.value, style);
            first = false;
        } else if (!token.value.isEmpty()) {
            spans.append({token.value, style});
        }
    }
    return spans;
}

QList<DiffRow> diffRows(const UnifiedDiff& diff) {
    QList<DiffRow> rows;
    for (qsizetype h = 0; h < diff.hunks.size(); ++h) {
        const DiffHunk& hunk = diff.hunks[h];
        // Two hunks of seven lines give 15 rows: 14 lines and the second hunk's header.
        if (h > 0) {
            DiffRow header;
            header.kind = DiffRow::Kind::Header;
            header.header = hunkHeader(hunk);
            rows.append(std::move(header));
        }
        for (const DiffLine& line : hunk.lines) {
            DiffRow row;
            row.type = line.type;
            row.number = paddedLineNumber(line);
            row.mark = line.type == DiffLine::Type::Add      ? QStringLiteral(" + ")
                       : line.type == DiffLine::Type::Remove ? QStringLiteral(" - ")
                                                             : QStringLiteral("   ");
            row.spans = contentSpans(line);
            rows.append(std::move(row));
        }
    }
    return rows;
}

} // namespace tandry
