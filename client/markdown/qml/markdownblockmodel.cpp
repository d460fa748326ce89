#include "markdownblockmodel.h"

#include "markdown/blocks.h"
#include "markdown/spans.h"
#include "markdown/table_layout.h"
#include "markdown/youtube.h"

namespace tandry {

using namespace markdown;

namespace {

QVariantList cellsToVariant(const QStringList& cells, qsizetype columns) {
    QVariantList out;
    for (qsizetype c = 0; c < columns; ++c)
        out.append(QVariant(spansToVariant(parseMarkdownSpans(c < cells.size() ? cells[c] : QString()))));
    return out;
}

// The blocks of the last few long texts: a card scrolled out of a session's list and back is made again, and
// a reply of megabytes must not be parsed again each time.
Blocks parsedBlocks(const QString& markdown) {
    constexpr qsizetype kCachedFrom = 64 * 1024;
    constexpr qsizetype kCachedTexts = 4;
    static QList<std::pair<QString, Blocks>> recent;
    auto parse = [&markdown] {
        Blocks blocks = parseMarkdown(markdown);
        for (Block& b : blocks) {
            if (b.type == BlockType::Table)
                dropEmptyTrailingColumns(b.edit().headers, b.edit().rows);
        }
        return blocks;
    };
    if (markdown.size() < kCachedFrom)
        return parse();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].first == markdown) {
            recent.move(i, 0);
            return recent.first().second;
        }
    }
    const Blocks blocks = parse();
    recent.prepend({markdown, blocks});
    if (recent.size() > kCachedTexts)
        recent.removeLast();
    return blocks;
}

} // namespace

QVariantList spansToVariant(const Spans& spans) {
    QVariantList out;
    out.reserve(spans.size());
    for (const Span& s : spans) {
        out.append(QVariantMap{{QStringLiteral("text"), s.text},
                               {QStringLiteral("url"), s.url},
                               {QStringLiteral("bold"), s.bold},
                               {QStringLiteral("italic"), s.italic},
                               {QStringLiteral("code"), s.code}});
    }
    return out;
}

MarkdownBlockModel::MarkdownBlockModel(QObject* parent)
    : QAbstractListModel(parent) {
}

void MarkdownBlockModel::setMarkdown(const QString& markdown) {
    if (markdown == m_markdown)
        return;
    m_markdown = markdown;
    Blocks blocks = parsedBlocks(markdown);

    // Keep the rows that stay the same; report the rest as changed, inserted or removed.
    const qsizetype oldCount = m_blocks.size();
    const qsizetype newCount = blocks.size();
    qsizetype same = 0;
    while (same < oldCount && same < newCount && m_blocks[same] == blocks[same])
        ++same;
    const qsizetype common = std::min(oldCount, newCount);
    const bool paged = newCount > kWholeBlocks;
    if (paged && !m_paged) {
        m_paged = true;
        Q_EMIT pagedChanged();
    }
    if (newCount < oldCount) {
        beginRemoveRows({}, int(newCount), int(oldCount - 1));
        m_blocks.resize(newCount);
        endRemoveRows();
    }
    for (qsizetype i = same; i < common; ++i)
        m_blocks[i] = std::move(blocks[i]);
    if (same < common)
        Q_EMIT dataChanged(index(int(same)), index(int(common - 1)));
    if (newCount > oldCount) {
        beginInsertRows({}, int(oldCount), int(newCount - 1));
        for (qsizetype i = oldCount; i < newCount; ++i)
            m_blocks.append(std::move(blocks[i]));
        endInsertRows();
    }

    if (!paged && m_paged) {
        m_paged = false;
        Q_EMIT pagedChanged();
    }
    if (newCount != oldCount)
        Q_EMIT countChanged();

    const QStringList ids = extractYouTubeIds(markdown);
    if (ids != m_videoIds) {
        m_videoIds = ids;
        Q_EMIT videoIdsChanged();
    }
    Q_EMIT markdownChanged();
}

int MarkdownBlockModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant MarkdownBlockModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_blocks.size())
        return {};
    const Block& b = m_blocks[index.row()];
    switch (role) {
    case KindRole:
        return blockTypeName(b.type);
    case LevelRole:
        return b.level;
    case SpansRole:
        return spansToVariant(b.content);
    case LanguageRole:
        return b.get().language;
    case CodeRole:
        return b.get().code;
    case AltRole:
        return b.get().alt;
    case SrcRole:
        return b.get().src;
    case ShowImageRole:
        return isShownImageAddress(b.get().src);
    case OptionsRole:
        return b.get().options;
    case LinesRole: {
        QVariantList lines;
        for (const Spans& line : b.get().lines)
            lines.append(QVariant(spansToVariant(line)));
        return lines;
    }
    case QuoteTextRole:
        return b.get().quoteText;
    case ItemsRole: {
        QVariantList items;
        for (const NumberedItem& item : b.get().numbered)
            items.append(QVariantMap{{QStringLiteral("number"), QString::number(item.number)},
                                     {QStringLiteral("spans"), spansToVariant(item.spans)}});
        for (const Spans& item : b.get().items)
            items.append(QVariantMap{{QStringLiteral("number"), QString()},
                                     {QStringLiteral("spans"), spansToVariant(item)}});
        return items;
    }
    case HeadersRole:
        return cellsToVariant(b.get().headers, b.get().headers.size());
    case RowsRole: {
        QVariantList rows;
        for (const QStringList& row : b.get().rows)
            rows.append(QVariant(cellsToVariant(row, b.get().headers.size())));
        return rows;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownBlockModel::roleNames() const {
    return {{KindRole, "kind"},
            {LevelRole, "level"},
            {SpansRole, "spans"},
            {LanguageRole, "language"},
            {CodeRole, "code"},
            {AltRole, "alt"},
            {SrcRole, "src"},
            {ShowImageRole, "showImage"},
            {OptionsRole, "options"},
            {LinesRole, "lines"},
            {QuoteTextRole, "quoteText"},
            {ItemsRole, "items"},
            {HeadersRole, "headers"},
            {RowsRole, "rows"}};
}

QVariantMap MarkdownBlockModel::columnWidths(int row, qreal available) const {
    if (row < 0 || row >= m_blocks.size() || m_blocks[row].type != BlockType::Table)
        return {};
    const Block& b = m_blocks[row];
    const ColumnWidths w = tableColumnWidths(b.get().headers, b.get().rows, available);
    QVariantList widths;
    for (double width : w.widths)
        widths.append(width);
    return {{QStringLiteral("widths"), widths},
            {QStringLiteral("total"), w.total},
            {QStringLiteral("scrolls"), w.scrolls}};
}

} // namespace tandry
