#pragma once

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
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

enum class BlockType {
    Header,
    CodeBlock,
    HorizontalRule,
    Image,
    Options,
    Blockquote,
    NumberedList,
    List,
    Table,
    Text
};

// What blocks other than headers and text lines carry; only the fields of the block's type are filled.
struct BlockDetail : QSharedData {
    QString language;             // code block; empty when none was given
    bool hasLanguage = false;     // code block
    QString code;                 // code block
    QString alt, src;             // image
    QStringList options;          // options
    QList<Spans> lines;           // blockquote
    QString quoteText;            // blockquote: the plain text
    QList<NumberedItem> numbered; // numbered list
    QList<Spans> items;           // bulleted list
    QStringList headers;          // table
    QList<QStringList> rows;      // table

    bool operator==(const BlockDetail& o) const {
        return language == o.language && hasLanguage == o.hasLanguage && code == o.code && alt == o.alt &&
               src == o.src && options == o.options && lines == o.lines && quoteText == o.quoteText &&
               numbered == o.numbered && items == o.items && headers == o.headers && rows == o.rows;
    }
};

// One block of a message. Headers and text lines, most of a message, are small; the other kinds keep their
// fields in `detail` (shared on copy, copied on write).
struct Block {
    BlockType type = BlockType::Text;
    int level = 0; // header
    Spans content; // header, text
    QSharedDataPointer<BlockDetail> detail;

    // The detail to read (empty for headers and text lines) and to fill.
    const BlockDetail& get() const;
    BlockDetail& edit();

    bool operator==(const Block& o) const {
        return type == o.type && level == o.level && content == o.content && get() == o.get();
    }
};
using Blocks = QList<Block>;

// The dialect's name of a block type ("header", "code-block", ...).
QString blockTypeName(BlockType type);
// The plain text of spans, joined.
QString spansText(const Spans& spans);

} // namespace tandry::markdown
