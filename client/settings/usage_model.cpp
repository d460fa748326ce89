/*
 * Runs the usage panel: a change of engine, query or period leads to reload(), which starts one
 * load() coroutine when there is a query and credentials. The load awaits the query function and
 * then replaces rows, totals and model list together, or empties them and sets an error text. A
 * generation number, raised on each reload, decides whether an answer still counts. The engine's
 * query function, at the end, does the HTTP work and the retries, so the model sees just a final
 * answer or a final failure.
 */
#include "settings/usage_model.h"

#include "connection/backoff.h"
#include "connection/tandry_error.h"
#include "settings/usage_math.h"
#include "sync/engine_requests.h"
#include "sync/sync.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace tandry {

UsageModel::UsageModel(QObject* parent)
    : QObject(parent)
    , m_now([] { return QDateTime::currentSecsSinceEpoch(); }) {
}

UsageModel::~UsageModel() {
    // load() goes on to use members after its awaits, so the life its token stands for has to end
    // with the object.
    m_life.end();
}

void UsageModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    m_sync = engine;
    // Credentials are looked at here, when the engine is set; setting the same engine again
    // returns early and does not look anew. The query keeps a reference to the engine, which is
    // not owned.
    if (m_sync)
        setQuery(engineUsageQuery(*m_sync), m_sync->credentials().has_value());
    else
        setQuery({}, false);
    emit inputsChanged();
}

void UsageModel::setQuery(Query query, bool authenticated) {
    m_query = std::move(query);
    // Tests the stored function, so it must follow the move. An empty function counts as not
    // authenticated, which keeps load() from calling it.
    m_authenticated = authenticated && m_query;
    reload();
}

void UsageModel::setPeriod(const QString& period) {
    if (period == m_period)
        return;
    m_period = period;
    emit inputsChanged();
    reload();
}

void UsageModel::reload() {
    // Raised even when no load follows, so that an answer still under way from an earlier query is
    // dropped. The old rows and totals stay in place until a new load ends.
    const int generation = ++m_generation;
    m_error.clear();
    m_loading = m_authenticated;
    emit stateChanged();
    if (m_authenticated)
        load(generation);
}

QCoro::Task<> UsageModel::load(int generation) {
    const auto life = m_life.token();
    const QJsonObject body = usageQueryFor(m_period, m_now(), m_zone);
    // Results wait in locals, because no member may be changed until the checks after the await
    // have passed.
    QString failure;
    QJsonArray rows;
    bool good = false;
    try {
        const QJsonObject answer = co_await whileAlive(life, m_query(body));
        const QJsonValue usage = answer.value(QLatin1String("usage"));
        // Caught below in this function, where it becomes the general error text.
        if (!usage.isArray())
            throw std::runtime_error("no usage rows");
        rows = usage.toArray();
        good = true;
    } catch (const TandryError& error) {
        // This handler stands before the general one so that the error's own message reaches the
        // panel.
        failure = error.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("Failed to load usage data");
    }
    // Comes before the first member is read after the wait, on success and failure alike.
    co_await stayAlive(life);
    // If the period changes while load 1 waits, load 2 is current: load 1 must leave rows and
    // `m_loading` alone, since load 2 is still running.
    if (generation != m_generation)
        co_return;
    m_loading = false;
    m_rows = good ? rows : QJsonArray();
    m_error = failure;
    const UsageTotals totals = calculateTotals(m_rows);
    m_totalTokens = totals.totalTokens;
    m_totalCost = totals.totalCost;
    m_byModel.clear();
    const auto models = topModels(totals.tokensByModel);
    // The list is sorted, so its first entry is the largest. The floor of 1 avoids dividing by 0;
    // with 1500 and 750 tokens the ratios are 1 and 0.5.
    const double largest = models.isEmpty() ? 1 : std::max(1.0, models.first().second);
    for (const auto& [model, tokens] : models)
        m_byModel.append(QVariantMap{{QStringLiteral("model"), model},
                                     {QStringLiteral("tokens"), tokens},
                                     {QStringLiteral("tokensText"), QLocale().toString(qint64(tokens))},
                                     {QStringLiteral("ratio"), tokens / largest}});
    emit stateChanged();
    emit chartChanged();
}

QString UsageModel::totalTokensText() const {
    return formatCompactTokens(m_totalTokens);
}

QString UsageModel::totalCostText() const {
    return formatTotalCost(m_totalCost);
}

// Built anew on each read with the current time, so whether a row is labelled by hour or by date
// depends on when it is read.
QVariantList UsageModel::bars() const {
    const bool cost = m_chartMode == QLatin1String("cost");
    const QVector<UsageBar> bars = usageBars(m_rows, m_now(), m_zone);
    double largest = 0;
    for (const UsageBar& bar : bars)
        largest = std::max(largest, cost ? bar.cost : bar.tokens);
    QVariantList list;
    // A second pass, since heights need the largest value. The text is left out over bars of 20
    // points or less: with a largest value of 900, 90 gives 18 points and no text, 120 gives 24
    // and has one.
    for (const UsageBar& bar : bars) {
        const double value = cost ? bar.cost : bar.tokens;
        const double height = usageBarHeight(value, largest);
        list.append(QVariantMap{{QStringLiteral("label"), bar.label},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("valueText"),
                                 value > 0 && height > 20 ? formatChartValue(value, cost) : QString()},
                                {QStringLiteral("height"), height}});
    }
    return list;
}

QVariantList UsageModel::byModel() const {
    return m_byModel;
}

namespace {

// A plain function, not a coroutine lambda: the lambda's captures would go with the std::function holding it.
QCoro::Task<QJsonObject> queryUsage(Sync& sync, QJsonObject body) {
    {
        const auto life = sync.lifetime();
        for (;;) {
            bool retry = false;
            try {
                const QByteArray method("POST");
                const QString path = QStringLiteral("/v1/usage/query");
                const HttpResponse response = co_await engineSend(sync, method, path, body);
                // An unreadable body becomes an empty object, which load() then reports as a
                // failure because it has no rows.
                if (response.ok())
                    co_return response.json().value_or(QJsonValue()).toObject();
                // Other answers below 500 are final: they end the loop with the server's `error`
                // text, or the general one when it is not a string.
                if (response.status < 500) {
                    const QString text = response.json()
                                             .value_or(QJsonValue())
                                             .toObject()
                                             .value(QLatin1String("error"))
                                             .toString(QStringLiteral("Failed to load usage data"));
                    throw TandryError(text, false);
                }
                retry = true;
            } catch (const TandryError&) {
                // Without this the general handler below would turn a final error into another
                // try.
                throw;
            } catch (const std::exception&) {
                retry = true; // a network failure: the panel keeps its spinner
            }
            // The wait stands outside the handlers because co_await is not allowed inside a catch
            // block. It lasts 0 to 999 ms, chosen at random, and does not grow with the number of
            // tries.
            if (retry) {
                const int waitMs = int(QRandomGenerator::global()->bounded(1000));
                co_await whileAlive(life, delay(waitMs));
            }
        }
    }
}

} // namespace

UsageModel::Query engineUsageQuery(Sync& sync) {
    return [&sync](QJsonObject body) {
        return queryUsage(sync, std::move(body));
    };
}

} // namespace tandry
