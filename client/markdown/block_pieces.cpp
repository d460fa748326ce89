/*
 * Splits long text lines and long code blocks into pieces that can be laid out one by one; other
 * blocks come back whole. Both splitters first collect the cut positions and then build a piece
 * between each pair of neighbours, so a piece knows its index and the final count. Code pieces
 * also carry what depends on the rest of the block: the first line's number, the widest line and
 * the brackets still open.
 */
#include "markdown/block_pieces.h"

#include "markdown/code_tokens.h"

#include <algorithm>

namespace tandry::markdown {

namespace {

// A line no longer than two pieces is drawn whole.
QList<BlockPiece> textPieces(const Block& block) {
    QString all;
    for (const Span& s : block.content)
        all += s.text;
    if (all.size() <= 2 * kPieceChars)
        return {BlockPiece{block}};
    // Cut after the first blank past each piece's length (within a little more), else right there.
    QList<qsizetype> cuts{0};
    // The rest is cut only while it is longer than one and a half pieces, so no small remainder is
    // left over. 10000 characters without a blank are cut at 4096 only, since the remaining 5904
    // are under 6144.
    while (all.size() - cuts.last() > kPieceChars + kPieceChars / 2) {
        const qsizetype from = cuts.last() + kPieceChars;
        const qsizetype blank = all.indexOf(u' ', from);
        // The blank stays at the end of the earlier piece, so no character is lost between pieces.
        cuts.append(blank >= 0 && blank - from < kPieceChars / 4 ? blank + 1 : from);
    }
    cuts.append(all.size());
    QList<BlockPiece> pieces;
    qsizetype spanStart = 0;
    qsizetype span = 0;
    for (qsizetype p = 0; p + 1 < cuts.size(); ++p) {
        Block piece;
        piece.type = block.type;
        piece.level = block.level;
        const qsizetype from = cuts[p];
        const qsizetype to = cuts[p + 1];
        // Moves past the spans that end at or before this piece. `span` and `spanStart` are kept
        // from piece to piece, so the spans are not searched from the start each time.
        while (span < block.content.size() && spanStart + block.content[span].text.size() <= from) {
            spanStart += block.content[span].text.size();
            ++span;
        }
        qsizetype s = span;
        qsizetype start = spanStart;
        while (s < block.content.size() && start < to) {
            const Span& whole = block.content[s];
            const qsizetype a = std::max(from, start) - start;
            const qsizetype b = std::min(to, start + whole.text.size()) - start;
            // A span that crosses a cut appears in both pieces, each with its own part of the
            // text; empty parts are dropped.
            if (b > a) {
                Span part = whole;
                part.text = whole.text.mid(a, b - a);
                piece.content.append(std::move(part));
            }
            start += whole.text.size();
            ++s;
        }
        pieces.append(BlockPiece{std::move(piece), int(p), int(cuts.size() - 1)});
    }
    return pieces;
}

QList<BlockPiece> codePieces(const Block& block) {
    const QString& code = block.get().code;
    const qsizetype lines = code.count(u'\n') + 1;
    if (code.size() <= 2 * kPieceChars && lines <= 2 * kPieceLines)
        return {BlockPiece{block}};
    int widest = 0;
    QList<qsizetype> cuts{0}; // where each piece's first line begins
    QList<int> firstLines{0};
    qsizetype lineStart = 0;
    int line = 0;
    while (true) {
        const qsizetype end = code.indexOf(u'\n', lineStart);
        const qsizetype stop = end < 0 ? code.size() : end;
        widest = std::max(widest, int(stop - lineStart));
        if (end < 0)
            break;
        ++line;
        lineStart = end + 1;
        if (line - firstLines.last() >= kPieceLines || lineStart - cuts.last() >= kPieceChars) {
            cuts.append(lineStart);
            firstLines.append(line);
        }
    }
    // The piece before it then runs to the end of the code and keeps that last line break.
    if (cuts.size() > 1 && cuts.last() >= code.size()) { // no piece of nothing after a last line break
        cuts.removeLast();
        firstLines.removeLast();
    }
    QList<BlockPiece> pieces;
    QString open;
    for (qsizetype p = 0; p < cuts.size(); ++p) {
        Block piece = block;
        const qsizetype from = cuts[p];
        // Each piece ends before the line break that the next one follows.
        const qsizetype to = p + 1 < cuts.size() ? cuts[p + 1] - 1 : code.size();
        piece.edit().code = code.mid(from, to - from);
        // The brackets open before this piece must be saved before `open` moves on to the state
        // after it. Each call reads its own piece only, so the whole code is scanned once.
        QString before = open;
        if (block.get().hasLanguage)
            open = bracketsOpenAfter(piece.get().code, open);
        pieces.append(
            BlockPiece{std::move(piece), int(p), int(cuts.size()), firstLines[p], widest, std::move(before)});
    }
    return pieces;
}

} // namespace

QList<BlockPiece> blockPieces(const Block& block) {
    switch (block.type) {
    case BlockType::Text:
        return textPieces(block);
    case BlockType::CodeBlock:
        return codePieces(block);
    default:
        return {BlockPiece{block}};
    }
}

} // namespace tandry::markdown
