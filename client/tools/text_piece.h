#pragma once

#include <QString>

namespace tandry {

// The first part of a long text, so that a huge tool output is laid out in a bounded piece and the rest only
// when asked for.
struct TextPiece {
    QString text;        // the whole text, or its first lines
    int hiddenLines = 0; // lines left out (a cut line counts as left out)
    bool operator==(const TextPiece&) const = default;
};

// At most `maxLines` lines and about `maxChars` characters (cut at a line end where there is one).
TextPiece firstPiece(const QString& text, int maxLines = 2000, int maxChars = 200'000);

// What a view shows of a text: its first piece, or all of it when `whole`; either way without the line break
// that ends the last line, which would otherwise draw as an empty line at the bottom.
TextPiece shownPiece(const QString& text, bool whole);

} // namespace tandry
