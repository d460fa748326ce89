// Usage sums, number forms, the periods' queries, the chart's bars, and the panel over a query function.
#include "connection/tandry_error.h"
#include "settings/usage_math.h"
#include "settings/usage_model.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

namespace {

// A text that does not parse gives an empty array, so a slip in a test's JSON shows up as sums of
// 0 rather than as a parse error.
QJsonArray rowsOf(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

// A fixed zone keeps midnight, the day labels and the hour labels independent of the machine's own
// zone.
const QTimeZone kUtc = QTimeZone::utc();

} // namespace

// Qt Test runs each private slot as a test. A slot ending in `_data` fills a table first, and the
// slot of the same name then runs once per row, so the names in QFETCH must match those in
// addColumn.
class TestUsage : public QObject {
    Q_OBJECT

private slots:
    void calculateTotalsSkipsNonNumbers_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<double>("tokens");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("opusTokens");
        QTest::newRow("empty") << QJsonArray() << 0.0 << 0.0 << 0.0;
        // Tokens 100 + 5 + 50 = 155, cost 0.5 + 0.25 + 0.01 = 0.76, and opus alone 100 + 50 = 150.
        QTest::newRow("two rows, two models")
            << rowsOf(R"([{"timestamp":1,"tokens":{"opus":100,"haiku":5},"cost":{"opus":0.5}},
                          {"timestamp":2,"tokens":{"opus":50},"cost":{"opus":0.25,"haiku":0.01}}])")
            << 155.0 << 0.76 << 150.0;
        // Only sonnet's 7 and 0.1 are numbers. The text "100" is not converted, so opus gets no
        // entry in the map and its lookup gives 0.
        QTest::newRow("texts, null, objects and booleans skipped")
            << rowsOf(R"([{"tokens":{"opus":"100","haiku":null,"x":{"n":3},"y":true,"sonnet":7},
                           "cost":{"opus":"0.5","sonnet":0.1}}])")
            << 7.0 << 0.1 << 0.0;
        // An array under `tokens` and a bare 5 under `cost` both read as empty maps, which leaves
        // the 1 of the last row.
        QTest::newRow("rows that are not objects, members that are not maps")
            << rowsOf(R"([3,"row",null,{"tokens":[1,2],"cost":5},{"tokens":{"opus":1}}])") << 1.0 << 0.0
            << 1.0;
    }
    void calculateTotalsSkipsNonNumbers() {
        QFETCH(QJsonArray, rows);
        QFETCH(double, tokens);
        QFETCH(double, cost);
        QFETCH(double, opusTokens);
        const UsageTotals totals = calculateTotals(rows);
        QCOMPARE(totals.totalTokens, tokens);
        // The costs are binary fractions added one after the other, so the sum is held to a
        // tolerance instead of an exact value.
        QVERIFY(qAbs(totals.totalCost - cost) < 1e-9);
        QCOMPARE(totals.tokensByModel.value("opus"), opusTokens);
    }

    void numberForms_data() {
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tokenBar");
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        QTest::newRow("999") << 999.0 << "999"
                             << "999";
        QTest::newRow("1000") << 1000.0 << "1.0K"
                              << "1.0K";
        // 1250 / 1000 is 1.25, halfway between two one-decimal forms, and the upper one is
        // expected.
        QTest::newRow("1250") << 1250.0 << "1.3K"
                              << "1.3K";
        // The unit is chosen before rounding: 999999 is still below a million, so 999.999 is
        // rounded within "K" and reads 1000.0K.
        QTest::newRow("999999") << 999999.0 << "1000.0K"
                                << "1000.0K";
        QTest::newRow("1000000") << 1000000.0 << "1.00M"
                                 << "1.0M";
        // The two forms differ here: 12.345678 gets two decimals in the totals card and one over a
        // bar.
        QTest::newRow("12345678") << 12345678.0 << "12.35M"
                                  << "12.3M";
    }
    void numberForms() {
        QFETCH(double, n);
        QFETCH(QString, total);
        QFETCH(QString, tokenBar);
        // The locale is passed in so that the default locale of the machine cannot change the
        // expected text.
        QCOMPARE(formatCompactTokens(n, QLocale(QLocale::English, QLocale::UnitedStates)), total);
        QCOMPARE(formatChartValue(n, false), tokenBar);
    }

    void costForms() {
        QCOMPARE(formatTotalCost(0), QString("$0.0000"));
        QCOMPARE(formatTotalCost(1.23456), QString("$1.2346"));
        QCOMPARE(formatChartValue(1.234, true), QString("$1.23"));
    }

    void periods_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("groupBy");
        const qint64 now = 1765843200 + 15 * 3600 + 42; // 2025-12-16 15:00:42 UTC
        // The cast is needed because a table cell must have exactly the type of its column, here
        // qint64.
        QTest::newRow("today from midnight") << "today" << qint64(1765843200) << "hour";
        // 604800 is 7 * 86400 seconds. The longer periods count back from the current second, so
        // their start keeps the time of day, 15:00:42, and is not moved to midnight.
        QTest::newRow("7 days") << "7days" << now - 604800 << "day";
        QTest::newRow("30 days") << "30days" << now - 2592000 << "day";
    }
    void periods() {
        QFETCH(QString, period);
        QFETCH(qint64, start);
        QFETCH(QString, groupBy);
        // Must stay equal to `now` in periods_data(), from which the expected starts are computed.
        const qint64 now = 1765843200 + 15 * 3600 + 42;
        const QJsonObject body = usageQueryFor(period, now, kUtc);
        QCOMPARE(qint64(body.value("startTime").toDouble()), start);
        QCOMPARE(qint64(body.value("endTime").toDouble()), now);
        QCOMPARE(body.value("groupBy").toString(), groupBy);
    }

    void chartKeepsTheLastThirtyRows() {
        const qint64 now = 1765843200 + 20 * 3600; // Dec 16, 8 PM UTC
        QJsonArray rows;
        // Rows 0 to 34 lie one day apart and the last of them falls on `now`; each row's token
        // count is its own index, which tells later which rows were kept.
        for (int i = 0; i < 35; ++i)
            rows.append(QJsonObject{{"timestamp", double(now - (34 - i) * 86400)},
                                    {"tokens", QJsonObject{{"m", i}}}});
        // Row 35 is earlier in the day than row 34, so the test also shows that rows are kept by
        // position and not sorted by time.
        rows.append(
            QJsonObject{{"timestamp", double(1765843200 + 15 * 3600)}, {"tokens", QJsonObject{{"m", 1}}}});
        const QVector<UsageBar> bars = usageBars(rows, now, kUtc);
        QCOMPARE(bars.size(), 30);
        // 36 rows less 30 leaves index 6 as the first bar; it lies 34 - 6 = 28 days before Dec 16,
        // which is Nov 18.
        QCOMPARE(bars.first().tokens, 6.0); // rows 0..5 dropped
        QCOMPARE(bars.first().label, QString("Nov 18"));
        QCOMPARE(bars.last().label, QString("3 PM")); // a row of today shows its hour
    }

    void barHeights() {
        // 50 / 100 * 180 = 90.
        QCOMPARE(usageBarHeight(50, 100), 90.0);
        QCOMPARE(usageBarHeight(0, 100), 2.0);    // at least 2 points
        QCOMPARE(usageBarHeight(0.5, 0.5), 90.0); // the largest counts as at least 1
    }

    void topFiveModels() {
        // The values are out of step with the key order, so the result must come from sorting: b,
        // d, f, c, e, with a left out.
        QMap<QString, double> models{{"a", 1}, {"b", 6}, {"c", 3}, {"d", 5}, {"e", 2}, {"f", 4}};
        const auto top = topModels(models);
        QCOMPARE(top.size(), 5);
        QCOMPARE(top.first().first, QString("b"));
        QCOMPARE(top.last().first, QString("e"));
    }

    void panelStates() {
        UsageModel model;
        model.setZone(kUtc);
        // The clock and the zone are set before the query, because setQuery() starts a load at
        // once and that load reads both.
        model.setClock([] { return qint64(1765843200); });
        QVERIFY(!model.authenticated());
        QVERIFY(!model.loading());

        QList<QJsonObject> bodies;
        model.setQuery([&bodies](QJsonObject body) -> QCoro::Task<QJsonObject> {
            bodies << body;
            // The lambda is a coroutine, so this exception is stored in its task and reaches the
            // model where the task is awaited.
            if (body.value("groupBy") == "hour")
                throw TandryError("Usage is not available", false);
            co_return QJsonObject{{"usage", QJsonArray{QJsonObject{{"timestamp", 1765800000},
                                                                   {"tokens", QJsonObject{{"opus", 1500}}},
                                                                   {"cost", QJsonObject{{"opus", 0.02}}}}}}};
        });
        // The load may end inside setQuery() or later; the macro runs the event loop until it has,
        // so both cases pass.
        QTRY_VERIFY(!model.loading());
        QCOMPARE(bodies.last().value("startTime").toDouble(), double(1765843200 - 604800)); // 7 days first
        QCOMPARE(model.totalTokensText(), QString("1.5K"));
        QCOMPARE(model.totalCostText(), QString("$0.0200"));
        QCOMPARE(model.bars().size(), 1);
        QCOMPARE(model.byModel().first().toMap().value("model").toString(), QString("opus"));

        model.setPeriod("today");
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.error(), QString("Usage is not available"));
        // The row from the first answer must be gone: a failed load empties the rows.
        QVERIFY(!model.hasRows());

        // An answer without a row array carries no message of its own, so the model's general text
        // is expected.
        model.setQuery([](QJsonObject) -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"usage", "not rows"}};
        });
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.error(), QString("Failed to load usage data"));
    }
};

// The model needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestUsage)
#include "test_usage.moc"
