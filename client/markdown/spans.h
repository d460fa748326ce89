#pragma once

#include "markdown/markdown_types.h"

#include <QStringView>

namespace tandry::markdown {

enum class SpanMode { Normal, Header };

// One line's spans: bold, italic, links, inline code and plain text with its links detected. An unclosed
// marker runs to the end of the line. In header mode bold and italic text carries no style.
Spans parseMarkdownSpans(QStringView line, SpanMode mode = SpanMode::Normal);

// Splits a piece of plain text into plain spans and the links found in it (http(s) addresses, "www."
// addresses and bare domains on the known top-level domains), every span carrying `style`'s styles. Appends
// to `out`.
void detectLinks(QStringView text, const Span& style, Spans& out);

} // namespace tandry::markdown
