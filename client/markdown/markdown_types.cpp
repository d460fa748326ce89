/*
 * Names block types, joins the text of spans and gives access to a block's detail. The detail is
 * allocated on the first edit, so a block without one reads from a single shared empty object.
 */
#include "markdown/markdown_types.h"

namespace tandry::markdown {

QString blockTypeName(BlockType type) {
    switch (type) {
    case BlockType::Header:
        return QStringLiteral("header");
    case BlockType::CodeBlock:
        return QStringLiteral("code-block");
    case BlockType::HorizontalRule:
        return QStringLiteral("horizontal-rule");
    case BlockType::Image:
        return QStringLiteral("image");
    case BlockType::Options:
        return QStringLiteral("options");
    case BlockType::Blockquote:
        return QStringLiteral("blockquote");
    case BlockType::NumberedList:
        return QStringLiteral("numbered-list");
    case BlockType::List:
        return QStringLiteral("list");
    case BlockType::Table:
        return QStringLiteral("table");
    case BlockType::Text:
        return QStringLiteral("text");
    }
    return {};
}

const BlockDetail& Block::get() const {
    static const BlockDetail empty;
    return detail ? *detail : empty;
}

BlockDetail& Block::edit() {
    if (!detail)
        detail = new BlockDetail;
    // Dereferencing the non-const pointer detaches it, so a detail shared with a copied block is
    // cloned before the caller writes. A reference kept while the block is copied would write into
    // both.
    return *detail;
}

QString spansText(const Spans& spans) {
    qsizetype size = 0;
    for (const Span& s : spans)
        size += s.text.size();
    QString text;
    text.reserve(size);
    for (const Span& s : spans)
        text += s.text;
    return text;
}

} // namespace tandry::markdown
