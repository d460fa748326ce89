#pragma once

#include <QList>
#include <QStringList>

namespace tandry::markdown {

// Drops trailing columns whose header and cells are all empty or blank, keeping at least one column.
void dropEmptyTrailingColumns(QStringList& headers, QList<QStringList>& rows);

struct ColumnWidths {
    QList<double> widths;
    double total = 0;
    bool scrolls = false; // wider than the available width: the table scrolls sideways
};

// The columns' widths for the available width: preferred widths when they fit (or when even the minimum
// widths do not), else minimum widths plus a share of what is left in proportion to how much each column
// wants more.
ColumnWidths tableColumnWidths(const QStringList& headers, const QList<QStringList>& rows, double available);

double preferredColumnWidth(const QStringList& headers, const QList<QStringList>& rows, int column);
double minimumColumnWidth(const QStringList& headers, const QList<QStringList>& rows, int column);

} // namespace tandry::markdown
