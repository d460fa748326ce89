#pragma once

#include "markdown/markdown_types.h"

namespace tandry::markdown {

// A part of a block that is drawn on its own: a text line of a hundred kilobytes or a code block of thousands
// of lines is laid out a piece at a time, only where it is seen. `block` is the piece as a block of the same
// kind (a run of the line's spans; some of the code's lines); a block of an ordinary size is one piece,
// itself.
struct BlockPiece {
    Block block;
    int index = 0;
    int count = 1;
    int firstLine = 0;         // code: the piece's first line in the block's code
    int widestLine = 0;        // code: the length of the block's longest line, in characters
    QString openBrackets = {}; // code: the brackets the lines before the piece leave open, innermost last
    bool operator==(const BlockPiece&) const = default;
};

// The pieces of a block: text lines cut at a blank after about `kPieceChars` characters, code cut between
// lines after `kPieceLines` lines or about `kPieceChars` characters. The pieces' texts, read in order, are
// the block's.
QList<BlockPiece> blockPieces(const Block& block);

inline constexpr qsizetype kPieceChars = 4096;
inline constexpr qsizetype kPieceLines = 200;

} // namespace tandry::markdown
