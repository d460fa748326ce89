#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <QVector>

namespace tandry {

// Sums of the usage rows the server gives ({timestamp, tokens: model -> n, cost: model -> n}).
struct UsageTotals {
    double totalTokens = 0;
    double totalCost = 0;
    QMap<QString, double> tokensByModel;
    QMap<QString, double> costByModel;
};

// Every numeric value of every row's `tokens` and `cost`, in total and per model; anything that is not a
// number (a text, null, a nested object) is skipped, and so is a row that is not an object.
UsageTotals calculateTotals(const QJsonArray& rows);

// The totals card's number: millions with two decimals and "M" from 1 000 000, thousands with one decimal
// and "K" from 1 000, else the locale's form.
QString formatCompactTokens(double tokens, const QLocale& locale = QLocale());
// "$" and four decimals.
QString formatTotalCost(double cost);
// The value over a chart bar: cost as "$" with two decimals; tokens as "M"/"K" with one decimal, else whole.
QString formatChartValue(double value, bool cost);

// The body of a usage query for "today" (from local midnight, by hour), "7days" or "30days" (by day).
QJsonObject usageQueryFor(const QString& period, qint64 nowSeconds, const QTimeZone& zone);

// One bar of the chart: the row's sum and its label under the bar ("3 PM" on today, else "Dec 15").
struct UsageBar {
    double tokens = 0;
    double cost = 0;
    QString label;
};
// The last 30 rows at most, in their order.
QVector<UsageBar> usageBars(const QJsonArray& rows, qint64 nowSeconds, const QTimeZone& zone);
// A bar's height for the chart's 180 points: value / largest (largest at least 1), at least 2 points.
double usageBarHeight(double value, double largest, double chartHeight = 180);

// The five models with the most tokens, largest first.
QVector<QPair<QString, double>> topModels(const QMap<QString, double>& tokensByModel, int count = 5);

} // namespace tandry
