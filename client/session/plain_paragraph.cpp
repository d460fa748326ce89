#include "session/plain_paragraph.h"

#include "markdown/blocks.h"

namespace tandry::session {

namespace {
// A row's text is checked each time the row is made: past this, the markdown view draws it as before.
constexpr qsizetype kLongestChecked = 4000;
} // namespace

std::optional<QString> plainParagraph(QStringView markdown) {
    if (markdown.isEmpty() || markdown.size() > kLongestChecked)
        return std::nullopt;
    const markdown::Blocks blocks = markdown::parseMarkdown(markdown);
    if (blocks.size() != 1)
        return std::nullopt;
    const markdown::Block& block = blocks.first();
    if (block.type != markdown::BlockType::Text || block.content.size() != 1)
        return std::nullopt;
    const markdown::Span& span = block.content.first();
    if (span.bold || span.italic || span.code || span.isLink() || span.text.isEmpty())
        return std::nullopt;
    return span.text;
}

} // namespace tandry::session
