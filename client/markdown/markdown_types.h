#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tandry::markdown {

// A run of text with its styles; a link when `url` is set.
struct Span {
    bool bold = false;
    bool italic = false;
    bool code = false;
    QString text;
    QString url; // empty: not a link

    bool isLink() const { return !url.isEmpty(); }
    bool operator==(const Span&) const = default;
};
using Spans = QList<Span>;

struct NumberedItem {
    qint64 number = 0;
    Spans spans;
    bool operator==(const NumberedItem&) const = default;
};

enum class BlockType { Header, CodeBlock, HorizontalRule, Image, Options, Blockquote, NumberedList, List, Table, Text };

// One block of a message. Only the fields of its type are filled.
struct Block {
    BlockType type = BlockType::Text;
    int level = 0;             // header
    Spans content;             // header, text
    QString language;          // code block; empty when none was given
    bool hasLanguage = false;  // code block
    QString code;              // code block
    QString alt, src;          // image
    QStringList options;       // options
    QList<Spans> lines;        // blockquote
    QString quoteText;         // blockquote: the plain text
    QList<NumberedItem> numbered; // numbered list
    QList<Spans> items;        // bulleted list
    QStringList headers;       // table
    QList<QStringList> rows;   // table

    bool operator==(const Block&) const = default;
};
using Blocks = QList<Block>;

// The dialect's name of a block type ("header", "code-block", ...).
QString blockTypeName(BlockType type);
// The plain text of spans, joined.
QString spansText(const Spans& spans);

} // namespace tandry::markdown
