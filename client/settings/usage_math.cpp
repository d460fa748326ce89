/*
 * Turns raw usage rows into sums, texts, chart bars and a ranking, and builds the body of the
 * query that fetches such rows. The functions keep no state: the current time and the zone come in
 * as arguments, which makes results repeatable. One helper does the adding for both the totals and
 * the bars, so the two agree on which values count as numbers. Bar heights are a separate step,
 * because the largest value is known only after the bars exist.
 */
#include "settings/usage_math.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tandry {

namespace {

// Adds to what `byModel` already holds, so calls for successive rows build up one map, while the
// return value covers this call alone. A value that is not an object reads as an empty one and
// gives 0.
double sumInto(const QJsonValue& values, QMap<QString, double>& byModel) {
    double total = 0;
    const QJsonObject object = values.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble())
            continue;
        const double n = it.value().toDouble();
        // One infinite or NaN value would otherwise spoil the total and the model's sum for good.
        if (!std::isfinite(n))
            continue;
        total += n;
        byModel[it.key()] += n;
    }
    return total;
}

QString oneDecimal(double n) {
    return QString::number(n, 'f', 1);
}

} // namespace

UsageTotals calculateTotals(const QJsonArray& rows) {
    UsageTotals totals;
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            continue;
        totals.totalTokens += sumInto(row[QLatin1String("tokens")], totals.tokensByModel);
        totals.totalCost += sumInto(row[QLatin1String("cost")], totals.costByModel);
    }
    return totals;
}

QString formatCompactTokens(double tokens, const QLocale& locale) {
    if (tokens >= 1000000)
        return QString::number(tokens / 1000000, 'f', 2) + QLatin1Char('M');
    if (tokens >= 1000)
        return oneDecimal(tokens / 1000) + QLatin1Char('K');
    // A whole number shows no decimals and a fraction shows two, so 12.5 has the digits 12.50.
    return locale.toString(tokens, 'f', tokens == std::floor(tokens) ? 0 : 2);
}

QString formatTotalCost(double cost) {
    return QLatin1Char('$') + QString::number(cost, 'f', 4);
}

QString formatChartValue(double value, bool cost) {
    if (cost)
        return QLatin1Char('$') + QString::number(value, 'f', 2);
    if (value >= 1000000)
        return oneDecimal(value / 1000000) + QLatin1Char('M');
    if (value >= 1000)
        return oneDecimal(value / 1000) + QLatin1Char('K');
    // The limits above test the unrounded value, so 999.6 reads 1000 and not 1.0K.
    return QString::number(std::round(value), 'f', 0);
}

QJsonObject usageQueryFor(const QString& period, qint64 nowSeconds, const QTimeZone& zone) {
    // Seven days by day is the default, so an unknown period is queried like "7days".
    qint64 start = nowSeconds - 604800;
    QString groupBy = QStringLiteral("day");
    if (period == QLatin1String("today")) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(nowSeconds, zone);
        start = QDateTime(now.date(), QTime(0, 0), zone).toSecsSinceEpoch();
        groupBy = QStringLiteral("hour");
    } else if (period == QLatin1String("30days")) {
        start = nowSeconds - 2592000;
    }
    // JSON numbers are doubles, which hold seconds of this size exactly.
    return QJsonObject{{QStringLiteral("startTime"), double(start)},
                       {QStringLiteral("endTime"), double(nowSeconds)},
                       {QStringLiteral("groupBy"), groupBy}};
}

QVector<UsageBar> usageBars(const QJsonArray& rows, qint64 nowSeconds, const QTimeZone& zone) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate today = QDateTime::fromSecsSinceEpoch(nowSeconds, zone).date();
    QVector<UsageBar> bars;
    const qsizetype first = std::max<qsizetype>(0, rows.size() - 30);
    for (qsizetype i = first; i < rows.size(); ++i) {
        // Unlike in calculateTotals(), a row that is not an object still gives a bar: its sums are
        // 0 and its missing timestamp reads as 0, the start of the Unix epoch.
        const QJsonObject row = rows.at(i).toObject();
        UsageBar bar;
        QMap<QString, double> ignored;
        bar.tokens = sumInto(row.value(QLatin1String("tokens")), ignored);
        bar.cost = sumInto(row.value(QLatin1String("cost")), ignored);
        const QDateTime at =
            QDateTime::fromSecsSinceEpoch(qint64(row.value(QLatin1String("timestamp")).toDouble()), zone);
        bar.label = at.date() == today ? english.toString(at.time(), QStringLiteral("h AP"))
                                       : english.toString(at.date(), QStringLiteral("MMM d"));
        bars.append(bar);
    }
    return bars;
}

double usageBarHeight(double value, double largest, double chartHeight) {
    // Avoids dividing by 0 when all bars are empty. It also means that costs below a dollar are
    // drawn against a dollar: 0.02 gives 3.6 points.
    const double scale = std::max(largest, 1.0);
    return std::max(2.0, value / scale * chartHeight);
}

QVector<QPair<QString, double>> topModels(const QMap<QString, double>& tokensByModel, int count) {
    QVector<QPair<QString, double>> models;
    for (auto it = tokensByModel.begin(); it != tokensByModel.end(); ++it)
        models.append({it.key(), it.value()});
    // The map yields its keys in order and a stable sort keeps that order for equal counts, so
    // ties are listed by model name.
    std::stable_sort(models.begin(), models.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Guarded because resizing a shorter list would pad it with empty entries.
    if (models.size() > count)
        models.resize(count);
    return models;
}

} // namespace tandry
