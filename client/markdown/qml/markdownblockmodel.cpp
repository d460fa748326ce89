#include "markdownblockmodel.h"

#include "markdown/blocks.h"
#include "markdown/spans.h"
#include "markdown/table_layout.h"
#include "markdown/youtube.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace tandry {

using namespace markdown;

namespace {

QVariantList cellsToVariant(const QStringList& cells, qsizetype columns) {
    QVariantList out;
    for (qsizetype c = 0; c < columns; ++c)
        out.append(QVariant(spansToVariant(parseMarkdownSpans(c < cells.size() ? cells[c] : QString()))));
    return out;
}

constexpr qsizetype kAllAtOnce = std::numeric_limits<qsizetype>::max();
// A text longer than this past the blocks kept is not parsed whole at once: its first blocks are, enough for
// a screen, and the rest follows a part at a time.
constexpr qsizetype kParsedAtOnce = 256 * 1024;
constexpr qsizetype kFirstBlocks = 96;
constexpr qsizetype kBlocksPerTurn = 512;
constexpr qint64 kMillisecondsPerTurn = 6;
constexpr int kFrameMilliseconds = 16;

BlockRun parse(const QString& markdown, qsizetype from, qsizetype most) {
    BlockRun run = parseMarkdownFrom(markdown, from, most);
    for (Block& b : run.blocks) {
        if (b.type == BlockType::Table)
            dropEmptyTrailingColumns(b.edit().headers, b.edit().rows);
    }
    return run;
}

// The blocks of the last few long texts: a card scrolled out of a session's list and back is made again, and
// a reply of megabytes must not be parsed again each time.
struct ParsedText {
    QString markdown;
    Blocks blocks;
    QList<qsizetype> starts;
};
QList<ParsedText>& recentTexts() {
    static QList<ParsedText> recent;
    return recent;
}
constexpr qsizetype kCachedFrom = 64 * 1024;
constexpr qsizetype kCachedTexts = 4;

const ParsedText* cachedText(const QString& markdown) {
    if (markdown.size() < kCachedFrom)
        return nullptr;
    QList<ParsedText>& recent = recentTexts();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].markdown == markdown) {
            recent.move(i, 0);
            return &recent.first();
        }
    }
    return nullptr;
}

void keepText(const QString& markdown, const Blocks& blocks, const QList<qsizetype>& starts) {
    if (markdown.size() < kCachedFrom || cachedText(markdown))
        return;
    QList<ParsedText>& recent = recentTexts();
    recent.prepend({markdown, blocks, starts});
    if (recent.size() > kCachedTexts)
        recent.removeLast();
}

// The blocks of `markdown` from its block number `block` on, which begins at `from`: those kept of a recent
// text when it is one (made a part at a time all the same: the first screen waits for a part only), else
// parsed.
BlockRun blocksFrom(const QString& markdown, qsizetype block, qsizetype from, qsizetype most) {
    if (const ParsedText* cached = cachedText(markdown)) {
        const qsizetype count = cached->blocks.size();
        const qsizetype to = most >= count - block ? count : block + most;
        return {cached->blocks.mid(block, to - block), cached->starts.mid(block, to - block),
                to < count ? cached->starts[to] : markdown.size()};
    }
    return parse(markdown, from, most);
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
    m_more.setSingleShot(true);
    connect(&m_more, &QTimer::timeout, this, &MarkdownBlockModel::parseMore);
}

void MarkdownBlockModel::setMarkdown(const QString& markdown) {
    if (markdown == m_markdown)
        return;
    // Where the texts part: the blocks before the last two that begin there or before are the same.
    const qsizetype shorter = std::min(markdown.size(), m_markdown.size());
    const qsizetype same =
        std::mismatch(markdown.cbegin(), markdown.cbegin() + shorter, m_markdown.cbegin()).first -
        markdown.cbegin();
    QList<qsizetype> starts = m_starts;
    if (!complete())
        starts.append(m_parsedTo);
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), same);
    const qsizetype keep = std::max<qsizetype>(0, (after - starts.cbegin()) - 2);
    const qsizetype from = keep == 0 ? 0 : m_starts[keep];
    m_markdown = markdown;

    m_parsedTo = from;
    const qsizetype most = markdown.size() - from > kParsedAtOnce ? kFirstBlocks : kAllAtOnce;
    replaceFrom(keep, blocksFrom(markdown, keep, from, most));
    if (complete() && markdown.size() <= kParsedAtOnce) {
        m_more.stop();
        finish();
    } else {
        // The rest of a long text once the first screen is drawn (a frame later), then a part each turn.
        m_more.start(kFrameMilliseconds);
    }
    Q_EMIT markdownChanged();
}

void MarkdownBlockModel::parseMore() {
    if (!complete()) {
        // A few milliseconds of parsing a turn, added as rows at once.
        QElapsedTimer turn;
        turn.start();
        BlockRun run = blocksFrom(m_markdown, m_blocks.size(), m_parsedTo, kBlocksPerTurn);
        while (run.next < m_markdown.size() && turn.elapsed() < kMillisecondsPerTurn) {
            BlockRun more =
                blocksFrom(m_markdown, m_blocks.size() + run.blocks.size(), run.next, kBlocksPerTurn);
            run.blocks.append(std::move(more.blocks));
            run.starts.append(more.starts);
            run.next = more.next;
        }
        replaceFrom(m_blocks.size(), std::move(run));
    }
    if (complete())
        finish();
    else
        m_more.start(0);
}

void MarkdownBlockModel::finish() {
    keepText(m_markdown, m_blocks, m_starts);
    // The players come after the blocks: a long text's are looked for once its last blocks are in.
    const QStringList ids = extractYouTubeIds(m_markdown);
    if (ids != m_videoIds) {
        m_videoIds = ids;
        Q_EMIT videoIdsChanged();
    }
}

void MarkdownBlockModel::setPaged(bool paged) {
    if (paged == m_paged)
        return;
    m_paged = paged;
    Q_EMIT pagedChanged();
}

void MarkdownBlockModel::replaceFrom(qsizetype keep, BlockRun tail) {
    m_parsedTo = tail.next;
    const qsizetype keptRows = keep < m_firstRow.size() ? m_firstRow[keep] : m_rows.size();
    m_blocks.resize(keep);
    m_starts.resize(keep);
    m_firstRow.resize(keep);
    QList<Row> rows;
    for (qsizetype b = 0; b < tail.blocks.size(); ++b) {
        m_firstRow.append(keptRows + rows.size());
        for (BlockPiece& piece : blockPieces(tail.blocks[b]))
            rows.append({std::move(piece), keep + b});
    }
    m_blocks.append(std::move(tail.blocks));
    m_starts.append(tail.starts);

    // Keep the rows that stay the same; report the rest as changed, inserted or removed.
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = keptRows + rows.size();
    qsizetype same = keptRows;
    while (same < oldCount && same < newCount && m_rows[same] == rows[same - keptRows])
        ++same;
    const qsizetype common = std::min(oldCount, newCount);
    // On before the rows that make the text long arrive, off after they leave: a view that makes every block
    // never sees them all.
    if (newCount > kWholeBlocks)
        setPaged(true);
    if (newCount < oldCount) {
        beginRemoveRows({}, int(newCount), int(oldCount - 1));
        m_rows.resize(newCount);
        endRemoveRows();
    }
    for (qsizetype i = same; i < common; ++i)
        m_rows[i] = std::move(rows[i - keptRows]);
    if (same < common)
        Q_EMIT dataChanged(index(int(same)), index(int(common - 1)));
    if (newCount > oldCount) {
        beginInsertRows({}, int(oldCount), int(newCount - 1));
        for (qsizetype i = oldCount; i < newCount; ++i)
            m_rows.append(std::move(rows[i - keptRows]));
        endInsertRows();
    }
    if (newCount <= kWholeBlocks)
        setPaged(false);
    if (newCount != oldCount)
        Q_EMIT countChanged();
}

int MarkdownBlockModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownBlockModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    const BlockPiece& piece = row.piece;
    const Block& b = piece.block;
    switch (role) {
    case PartRole:
        return piece.count == 1                 ? QString()
               : piece.index == 0               ? QStringLiteral("first")
               : piece.index + 1 == piece.count ? QStringLiteral("last")
                                                : QStringLiteral("middle");
    case BlockRole:
        return int(row.block);
    case OpenBracketsRole:
        return piece.openBrackets;
    case WidestLineRole:
        return piece.widestLine;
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
            {RowsRole, "rows"},
            {PartRole, "part"},
            {BlockRole, "block"},
            {OpenBracketsRole, "openBrackets"},
            {WidestLineRole, "widestLine"}};
}

QString MarkdownBlockModel::code(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_blocks[m_rows[row].block].get().code;
}

QVariantMap MarkdownBlockModel::columnWidths(int row, qreal available) const {
    if (row < 0 || row >= m_rows.size() || m_rows[row].piece.block.type != BlockType::Table)
        return {};
    const Block& b = m_rows[row].piece.block;
    const ColumnWidths w = tableColumnWidths(b.get().headers, b.get().rows, available);
    QVariantList widths;
    for (double width : w.widths)
        widths.append(width);
    return {{QStringLiteral("widths"), widths},
            {QStringLiteral("total"), w.total},
            {QStringLiteral("scrolls"), w.scrolls}};
}

} // namespace tandry
