#include "tools/text_piece.h"

namespace tandry {

TextPiece firstPiece(const QString& text, int maxLines, int maxChars) {
    qsizetype end = 0;
    int lines = 0;
    // Walk line ends until either limit is reached.
    while (end < text.size() && lines < maxLines) {
        const qsizetype next = text.indexOf(u'\n', end);
        const qsizetype lineEnd = next < 0 ? text.size() : next;
        if (lineEnd > maxChars) {
            if (lines == 0)
                end = maxChars; // one giant first line: cut it
            break;
        }
        end = next < 0 ? text.size() : next + 1;
        ++lines;
    }
    if (end >= text.size())
        return {text, 0};
    const QString shown = text.left(end);
    const qsizetype totalBreaks = text.count(u'\n');
    const qsizetype shownBreaks = shown.count(u'\n');
    // The lines after the shown part; a trailing line break does not start another line.
    int hidden = int(totalBreaks - shownBreaks) + (text.endsWith(u'\n') ? 0 : 1);
    if (!shown.endsWith(u'\n'))
        hidden = std::max(hidden, 1);
    return {shown.endsWith(u'\n') ? shown.chopped(1) : shown, hidden};
}

TextPiece shownPiece(const QString& text, bool whole) {
    TextPiece piece = whole ? TextPiece{text, 0} : firstPiece(text);
    if (piece.text.endsWith(u'\n'))
        piece.text.chop(1);
    return piece;
}

} // namespace tandry
