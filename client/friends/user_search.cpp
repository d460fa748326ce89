/*
 * Turns a changing query into searches and cached answers. setQuery clears, shows from the cache
 * or schedules due(), which starts the run() coroutine or, while one is active, only sets
 * m_waiting. run() loops until an answer arrives, caches it under the query it searched, then
 * reads m_query again to decide whether to show, search once more or stop. m_running follows that
 * coroutine while m_searching is what callers see, so a blank query can clear the second while the
 * first stays set.
 */
#include "friends/user_search.h"

#include <QCoroSignal>

namespace tandry {

namespace {

// Fires once when its timer does.
class Wakeup : public QObject {
    Q_OBJECT
signals:
    void fired();
};

} // namespace

UserSearch::UserSearch(SearchFn search, Scheduler* scheduler, QObject* parent)
    : QObject(parent)
    , m_search(std::move(search))
    , m_ownScheduler(scheduler ? nullptr : std::make_unique<QtScheduler>())
    , m_scheduler(scheduler ? scheduler : m_ownScheduler.get()) {
}

UserSearch::~UserSearch() {
    m_life.end();
    if (m_debounce)
        m_scheduler->cancel(m_debounce);
}

void UserSearch::setQuery(const QString& query) {
    m_query = query;
    if (m_debounce) {
        m_scheduler->cancel(m_debounce);
        m_debounce = 0;
    }
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        m_results = {};
        m_searching = false;
        emit changed();
        return;
    }
    if (m_cache.contains(trimmed)) {
        show();
        return;
    }
    m_debounce = m_scheduler->schedule(QStringLiteral("user-search"), kDebounceMs, [this] {
        m_debounce = 0;
        due();
    });
}

void UserSearch::due() {
    if (m_running) {
        m_waiting = true;
        return;
    }
    run(m_query.trimmed());
}

QCoro::Task<> UserSearch::run(QString query) {
    const auto life = m_life.token();
    m_running = true;
    m_searching = true;
    emit changed();
    int retryMs = kFirstRetryMs;
    for (;;) {
        try {
            const QJsonArray results = co_await whileAlive(life, m_search(query));
            m_cache.insert(query, results);
            break;
        } catch (const std::exception&) {
        }
        // The wait stands after the handler because C++ does not allow co_await inside a catch
        // block.
        co_await whileAlive(life, wait(retryMs));
        retryMs = std::min(retryMs * 2, kLongestRetryMs);
    }
    m_running = false;
    const QString current = m_query.trimmed();
    const bool waiting = std::exchange(m_waiting, false);
    if (current.isEmpty())
        co_return;
    if (m_cache.contains(current)) {
        show();
    } else if (waiting) {
        // Without m_waiting, an uncached current query still has its debounce timer pending, and
        // that timer will start the search.
        run(current);
    }
}

QCoro::Task<> UserSearch::wait(int ms) {
    auto wakeup = std::make_shared<Wakeup>();
    // The callback owns the Wakeup and captures no `this`, so it reads no member of a search that
    // has ended meanwhile.
    m_scheduler->schedule(QStringLiteral("user-search-retry"), ms, [wakeup] { emit wakeup->fired(); });
    auto fired = qCoro(wakeup.get(), &Wakeup::fired); // named: gcc 12 destroys co_await temporaries twice
    co_await fired;
}

void UserSearch::show() {
    m_results = m_cache.value(m_query.trimmed());
    m_searching = false;
    emit changed();
}

} // namespace tandry

#include "user_search.moc"
