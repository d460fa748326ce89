#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <functional>
#include <memory>

namespace tandry {

// The user search of the add-friend screen. A blank query clears the results; a query answered before
// shows its cached results at once; any other query is searched 300 ms after the last change (each change
// restarts the wait), trimmed, one search at a time. A failing search is tried again after 1000 ms, the
// wait doubling up to 30000 ms, until it answers. A query that becomes due while another search runs is
// searched once that one ends, if it is still the query then.
class UserSearch : public QObject {
    Q_OBJECT

public:
    using SearchFn = std::function<QCoro::Task<QJsonArray>(QString query)>;
    static constexpr int kDebounceMs = 300;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 30000;

    UserSearch(SearchFn search, Scheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~UserSearch() override;

    void setQuery(const QString& query);
    QString query() const { return m_query; }
    QJsonArray results() const { return m_results; }
    bool isSearching() const { return m_searching; }

signals:
    void changed();

private:
    void due();
    QCoro::Task<> run(QString query);
    QCoro::Task<> wait(int ms);
    void show();

    SearchFn m_search;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    Scheduler* m_scheduler;
    Scheduler::Handle m_debounce = 0;
    QString m_query;
    QJsonArray m_results;
    QHash<QString, QJsonArray> m_cache;
    bool m_searching = false;
    bool m_running = false;
    bool m_waiting = false; // a query became due while another search ran
    LifeGuard m_life;
};

} // namespace tandry
