/*
 * Works out how wide a table's columns are drawn in the space available. Each column has a
 * preferred width from its longest cell and a minimum from its longest word; tableColumnWidths()
 * picks between them or shares out the room in between. The number of headers sets the number of
 * columns, and a cell missing from a short row counts as empty.
 */
#include "markdown/table_layout.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace tandry::markdown {

namespace {

QString cellAt(const QStringList& cells, int column) {
    return column < cells.size() ? cells[column] : QString();
}

qsizetype longestWord(const QString& text) {
    qsizetype longest = 0;
    qsizetype run = 0;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

void dropEmptyTrailingColumns(QStringList& headers, QList<QStringList>& rows) {
    auto blank = [](const QString& s) {
        return s.trimmed().isEmpty();
    };
    int columns = int(headers.size());
    // Columns are dropped from the right until one has text in its header or a row, so a blank
    // column between filled ones stays. The first column is always kept.
    while (columns > 1) {
        const int last = columns - 1;
        bool empty = blank(cellAt(headers, last));
        for (const QStringList& row : rows)
            empty = empty && blank(cellAt(row, last));
        if (!empty)
            break;
        --columns;
        headers.resize(columns);
        for (QStringList& row : rows) {
            if (row.size() > columns)
                row.resize(columns);
        }
    }
}

double preferredColumnWidth(const QStringList& headers, const QList<QStringList>& rows, int column) {
    qsizetype longest = cellAt(headers, column).size();
    for (const QStringList& row : rows)
        longest = std::max(longest, cellAt(row, column).size());
    // A longest cell of 10 characters gives 114 and one of a single character is raised to 56.
    // From 24 characters on, the width stays at 240.
    return std::min(std::max(9.0 * double(longest) + 24, 56.0), 240.0);
}

double minimumColumnWidth(const QStringList& headers, const QList<QStringList>& rows, int column) {
    double widest = 10.5 * double(longestWord(cellAt(headers, column)));
    for (const QStringList& row : rows)
        widest = std::max(widest, 9.0 * double(longestWord(cellAt(row, column))));
    // A header word of 4 characters gives 42 + 26 = 68, raised to 72. Capping at the preferred
    // width, which can be as low as 56, keeps preferred minus minimum from going negative in
    // tableColumnWidths().
    return std::min(std::max(std::ceil(widest + 26), 72.0), preferredColumnWidth(headers, rows, column));
}

ColumnWidths tableColumnWidths(const QStringList& headers, const QList<QStringList>& rows, double available) {
    ColumnWidths result;
    const int columns = int(headers.size());
    QList<double> preferred, minimum;
    double preferredTotal = 0, minimumTotal = 0, wantTotal = 0;
    for (int c = 0; c < columns; ++c) {
        preferred.append(preferredColumnWidth(headers, rows, c));
        minimum.append(minimumColumnWidth(headers, rows, c));
        preferredTotal += preferred.last();
        minimumTotal += minimum.last();
        wantTotal += preferred.last() - minimum.last();
    }
    // Preferred widths are used when they fit, and also when even the minimums do not, in which
    // case the table scrolls.
    if (preferredTotal <= available || minimumTotal > available || wantTotal <= 0) {
        result.widths = preferred;
    } else {
        const double spare = available - minimumTotal;
        for (int c = 0; c < columns; ++c)
            result.widths.append(minimum[c] + std::floor(spare * (preferred[c] - minimum[c]) / wantTotal));
    }
    for (double w : result.widths)
        result.total += w;
    result.scrolls = result.total > available;
    return result;
}

} // namespace tandry::markdown
