#pragma once

#include "markdown/markdown_types.h"

#include <QStringView>

namespace tandry::markdown {

// The message's blocks, line by line: headers, fenced code, rules, images, options, quotes, numbered and
// bulleted lists, tables and text lines. Linear in the text's length.
Blocks parseMarkdown(QStringView text);

// A table line's cells: trimmed, one leading and one trailing "|" removed, split at "|", each trimmed.
QStringList splitTableCells(QStringView line);

// Whether an image block's address may be drawn: inline "data:" images and remote "http://" or "https://"
// ones; anything else (local files, other schemes) draws nothing.
bool isShownImageAddress(QStringView src);

} // namespace tandry::markdown
