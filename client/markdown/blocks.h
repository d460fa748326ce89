#pragma once

#include "markdown/markdown_types.h"

#include <QStringView>

namespace tandry::markdown {

// The message's blocks, line by line: headers, fenced code, rules, images, options, quotes, numbered and
// bulleted lists, tables and text lines. Linear in the text's length.
Blocks parseMarkdown(QStringView text);

// Blocks of `text` from `from` (where a block starts: 0, or a `next` this returned), at most `maxBlocks` of
// them. `next` is where the following block starts (the text's size once it is all read): a long text is read
// a part at a time, and the parts together are exactly parseMarkdown's blocks. `starts` holds where each
// block begins. A block reads the line after its own to know it has ended, so after a change at some place of
// the text, the blocks before the last two that begin before it are the same.
struct BlockRun {
    Blocks blocks;
    QList<qsizetype> starts;
    qsizetype next = 0;
};
BlockRun parseMarkdownFrom(QStringView text, qsizetype from, qsizetype maxBlocks);

// A table line's cells: trimmed, one leading and one trailing "|" removed, split at "|", each trimmed.
QStringList splitTableCells(QStringView line);

// Whether an image block's address may be drawn: inline "data:" images and remote "http://" or "https://"
// ones; anything else (local files, other schemes) draws nothing.
bool isShownImageAddress(QStringView src);

} // namespace tandry::markdown
