#pragma once

#include "markdown/block_pieces.h"
#include "markdown/blocks.h"
#include "markdown/markdown_types.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>

namespace tandry {

// A message's blocks for MarkdownView, one row per block (a block too long to lay out at once has a row per
// piece). The text is parsed again only when it changes, and
// then only from the last blocks before the change on (a streamed reply changes its end): the rows before
// stay as they are. A long text's first blocks are parsed at once and the rest over the next turns of the
// event loop, so that the first screen does not wait for megabytes.
class MarkdownBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QStringList videoIds READ videoIds NOTIFY videoIdsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether the text has so many blocks that a view should make only those in sight. Turns on before the
    // rows that make it so are inserted, and off after the rows are removed, so that a view making every
    // block never sees them all.
    Q_PROPERTY(bool paged READ paged NOTIFY pagedChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header", "code-block", ...
        LevelRole,
        SpansRole,    // header, text: [{text, url, bold, italic, code}]
        LanguageRole, // code block: "" when none
        CodeRole,
        AltRole,
        SrcRole,
        ShowImageRole, // an address the view may load: data:, http:, https:
        OptionsRole,   // texts
        LinesRole,     // quote: span lists
        QuoteTextRole,
        ItemsRole,        // lists: [{number, spans}]
        HeadersRole,      // table: span lists, empty trailing columns dropped
        RowsRole,         // table: lists of span lists, as many cells as headers
        PartRole,         // "" for a whole block; a piece's: "first", "middle" or "last"
        BlockRole,        // the index of the row's block
        OpenBracketsRole, // a code piece: the brackets the code before it leaves open
        WidestLineRole,   // a code piece: the length of the whole code's longest line
    };

    explicit MarkdownBlockModel(QObject* parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    QStringList videoIds() const { return m_videoIds; }
    int count() const { return int(m_rows.size()); }
    bool paged() const { return m_paged; }
    // The most blocks a text has and is still drawn whole.
    static constexpr qsizetype kWholeBlocks = 32;
    // Whether every block of the text is parsed (a long text's last ones follow its first).
    bool complete() const { return m_parsedTo >= m_markdown.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The whole code of the block that a row is (a piece of): what a piece's copy mark copies.
    Q_INVOKABLE QString code(int row) const;
    // A table row's column widths for the available width: {widths, total, scrolls}.
    Q_INVOKABLE QVariantMap columnWidths(int row, qreal available) const;

Q_SIGNALS:
    void markdownChanged();
    void videoIdsChanged();
    void countChanged();
    void pagedChanged();

private:
    // Makes the rows `keep` on those of `tail`, which the text has from m_parsedTo on.
    void replaceFrom(qsizetype keep, markdown::BlockRun tail);
    void setPaged(bool paged);
    // Parses the next part of a long text.
    void parseMore();
    // What follows the last block parsed: the text kept for later, its video players.
    void finish();

    QString m_markdown;
    markdown::Blocks m_blocks;
    QList<qsizetype> m_starts;   // where each block begins in the text
    QList<qsizetype> m_firstRow; // each block's first row
    struct Row {
        markdown::BlockPiece piece;
        qsizetype block = 0;
        bool operator==(const Row&) const = default;
    };
    QList<Row> m_rows;
    qsizetype m_parsedTo = 0; // where the first block not yet parsed begins
    QTimer m_more;
    QStringList m_videoIds;
    bool m_paged = false;
};

// Spans as QML reads them.
QVariantList spansToVariant(const markdown::Spans& spans);

} // namespace tandry
