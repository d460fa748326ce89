#pragma once

#include "connection/life_guard.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <functional>

namespace tandry {

// The usage panel: the chosen period's query, its totals, the chart's bars and the top models. Without
// credentials it reports "Not authenticated"; a query is retried by the caller's function until it answers.
class UsageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::Sync* sync READ sync WRITE setSync NOTIFY inputsChanged)
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY inputsChanged)
    Q_PROPERTY(QString chartMode MEMBER m_chartMode NOTIFY chartChanged) // "tokens" or "cost"
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString totalTokensText READ totalTokensText NOTIFY stateChanged)
    Q_PROPERTY(QString totalCostText READ totalCostText NOTIFY stateChanged)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY stateChanged)
    // [{label, value, valueText, height}] for the chart mode, height in points of a 180-point chart.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY chartChanged)
    // [{model, tokens, tokensText, ratio}]: the five models with the most tokens.
    Q_PROPERTY(QVariantList byModel READ byModel NOTIFY stateChanged)

public:
    using Query = std::function<QCoro::Task<QJsonObject>(QJsonObject body)>;

    explicit UsageModel(QObject* parent = nullptr);
    ~UsageModel() override;

    // Tests: the query, the clock (seconds) and the zone; `authenticated` says whether credentials exist.
    void setQuery(Query query, bool authenticated = true);
    void setClock(std::function<qint64()> nowSeconds) { m_now = std::move(nowSeconds); }
    void setZone(const QTimeZone& zone) { m_zone = zone; }

    Sync* sync() const { return m_sync; }
    void setSync(Sync* engine);
    QString period() const { return m_period; }
    void setPeriod(const QString& period);
    bool authenticated() const { return m_authenticated; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QString totalTokensText() const;
    QString totalCostText() const;
    bool hasRows() const { return !m_rows.isEmpty(); }
    QVariantList bars() const;
    QVariantList byModel() const;

    Q_INVOKABLE void reload();

signals:
    void inputsChanged();
    void stateChanged();
    void chartChanged();

private:
    QCoro::Task<> load(int generation);

    Sync* m_sync = nullptr;
    Query m_query;
    bool m_authenticated = false;
    std::function<qint64()> m_now;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QString m_period = QStringLiteral("7days");
    QString m_chartMode = QStringLiteral("tokens");
    bool m_loading = false;
    QString m_error;
    QJsonArray m_rows;
    double m_totalTokens = 0;
    double m_totalCost = 0;
    QVariantList m_byModel;
    int m_generation = 0;
    LifeGuard m_life;
};

// POST /v1/usage/query through the engine; network failures and server errors are tried again for ever.
UsageModel::Query engineUsageQuery(Sync& sync);

} // namespace tandry
