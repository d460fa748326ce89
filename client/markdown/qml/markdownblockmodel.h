#pragma once

#include "markdown/markdown_types.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

namespace tandry {

// A message's blocks for MarkdownView, one row per block. The text is parsed again only when it changes, and
// only the rows that differ are reported (a streamed reply changes its last block).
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
        ItemsRole,   // lists: [{number, spans}]
        HeadersRole, // table: span lists, empty trailing columns dropped
        RowsRole,    // table: lists of span lists, as many cells as headers
    };

    explicit MarkdownBlockModel(QObject* parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    QStringList videoIds() const { return m_videoIds; }
    int count() const { return int(m_blocks.size()); }
    bool paged() const { return m_paged; }
    // The most blocks a text has and is still drawn whole.
    static constexpr qsizetype kWholeBlocks = 32;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A table row's column widths for the available width: {widths, total, scrolls}.
    Q_INVOKABLE QVariantMap columnWidths(int row, qreal available) const;

Q_SIGNALS:
    void markdownChanged();
    void videoIdsChanged();
    void countChanged();
    void pagedChanged();

private:
    QString m_markdown;
    markdown::Blocks m_blocks;
    QStringList m_videoIds;
    bool m_paged = false;
};

// Spans as QML reads them.
QVariantList spansToVariant(const markdown::Spans& spans);

} // namespace tandry
