// The add-friend search: its 300 ms wait, its cache, blanks, one search at a time, and its retries.
#include "friends/user_search.h"
#include "support/virtual_scheduler.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QTest>

using namespace tandry;

namespace {

// A search whose answers the test gives: each call waits until `answer` or `fail`.
class FakeServer : public QObject {
    Q_OBJECT
public:
    // Queries in order of arrival. A QCoro task runs at once up to its first suspension, so a
    // query is listed here as soon as search is called, before any answer.
    QStringList asked;
    QCoro::Task<QJsonArray> search(QString query) {
        asked << query;
        // A named awaiter: gcc 12 destroys a temporary inside a co_await expression twice.
        auto answer = qCoro(this, &FakeServer::answered);
        // A failure becomes an exception because that is what UserSearch::run catches before it
        // waits and tries again. An emission resumes whichever calls are waiting, so a test must
        // have the right search out before it answers.
        const auto [ok, users] = co_await answer;
        if (!ok)
            throw std::runtime_error("network down");
        co_return users;
    }
    // Each name serves as both id and username; names() below reads the username back, so tests
    // can compare plain string lists.
    void answer(const QStringList& names) {
        QJsonArray users;
        for (const QString& name : names)
            users.append(QJsonObject{{QStringLiteral("id"), name}, {QStringLiteral("username"), name}});
        emit answered(true, users);
    }
    void fail() { emit answered(false, {}); }
signals:
    void answered(bool ok, QJsonArray users);
};

QStringList names(const UserSearch& search) {
    QStringList list;
    for (const QJsonValue& user : search.results())
        list << user[QLatin1String("username")].toString();
    return list;
}

} // namespace

// Drives UserSearch with virtual time and a hand-operated server, so no test really waits out a
// 300 ms or 30 s delay. The search is declared last and so destroyed first, since its destructor
// may still cancel a timer in `timers`.
class TestUserSearch : public QObject {
    Q_OBJECT

    testing::VirtualScheduler timers;
    FakeServer server;
    std::unique_ptr<UserSearch> search;

private slots:
    void init() {
        // A fresh scheduler drops timers left over from the previous test. The object is assigned
        // in place, so its address stays valid for the search created below.
        timers = testing::VirtualScheduler();
        server.asked.clear();
        search = std::make_unique<UserSearch>([this](QString q) { return server.search(q); }, &timers);
    }
    void cleanup() { search.reset(); }

    void waitsForThreeHundredMsAfterTheLastChange() {
        search->setQuery("al");
        timers.advanceBy(200);
        search->setQuery("ali");
        // The second change cancelled the first timer: 499 ms have passed since "al" but only 299
        // since "ali", so nothing may be sent until one more millisecond passes.
        timers.advanceBy(299);
        QVERIFY(server.asked.isEmpty());
        timers.advanceBy(1);
        QCOMPARE(server.asked, QStringList{"ali"});
        QVERIFY(search->isSearching());
        server.answer({"alice"});
        // The answer travels through coroutines, so the QTRY macros run the event loop until the
        // result shows.
        QTRY_COMPARE(names(*search), QStringList{"alice"});
        QVERIFY(!search->isSearching());
    }

    void sendsTheTrimmedQuery() {
        search->setQuery("  bob ");
        timers.advanceBy(300);
        QCOMPARE(server.asked, QStringList{"bob"});
        server.answer({});
        QTRY_VERIFY(!search->isSearching());
    }

    void typedAgainShowsTheCacheWithoutARequest() {
        search->setQuery("carol");
        timers.advanceBy(300);
        server.answer({"carol1", "carol2"});
        QTRY_VERIFY(!search->isSearching());
        // A blank query empties the results but not the cache, which is why the same query can
        // come back below without a timer or a second request.
        search->setQuery("");
        QVERIFY(search->results().isEmpty());
        search->setQuery("carol");
        QCOMPARE(names(*search), (QStringList{"carol1", "carol2"})); // at once, no wait
        timers.advanceBy(1000);
        QCOMPARE(server.asked.size(), 1);
    }

    void blanksSendNothing() {
        search->setQuery("   ");
        timers.advanceBy(5000);
        QVERIFY(server.asked.isEmpty());
        QVERIFY(!search->isSearching());
        QVERIFY(search->results().isEmpty());
    }

    void clearingDropsThePendingSearch() {
        search->setQuery("dave");
        timers.advanceBy(100);
        search->setQuery("");
        timers.advanceBy(1000);
        QVERIFY(server.asked.isEmpty());
    }

    void oneSearchAtATime() {
        search->setQuery("erin");
        timers.advanceBy(300);
        search->setQuery("frank");
        // The timer for "frank" fires while "erin" is unanswered, so due() only notes that a query
        // is waiting.
        timers.advanceBy(300);
        QCOMPARE(server.asked, QStringList{"erin"}); // "frank" waits for the running search
        server.answer({"erin"});
        QTRY_COMPARE(server.asked, (QStringList{"erin", "frank"}));
        // The answer for "erin" is cached but not shown, as the query has moved on; the searching
        // state therefore lasts until "frank" is answered.
        QVERIFY(search->isSearching());
        server.answer({"frank"});
        QTRY_COMPARE(names(*search), QStringList{"frank"});
    }

    // The screen closes while its search is out, and the answer comes afterwards.
    void endedWhileSearching() {
        search->setQuery("hal");
        timers.advanceBy(300);
        QCOMPARE(server.asked, QStringList{"hal"});
        search.reset();
        server.answer({"hal"});
        // Gives the event loop time to deliver the late answer to whatever is left of the ended
        // search.
        QTest::qWait(50);
        search = std::make_unique<UserSearch>([this](QString q) { return server.search(q); }, &timers);
        search->setQuery("ida");
        timers.advanceBy(300);
        // One request for "hal" and one for "ida": the ended search sent nothing more.
        QTRY_COMPARE(server.asked.size(), 2);
        server.answer({"ida"});
        QTRY_COMPARE(names(*search), QStringList{"ida"});
    }

    void retriesWithDoublingWaits() {
        search->setQuery("gina");
        timers.advanceBy(300);
        // Each wait doubles the one before, but 16000 would give 32000 and is cut to 30000, where
        // it stays.
        const QList<int> waits{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        for (int wait : waits) {
            const qsizetype asked = server.asked.size();
            server.fail();
            // The retry timer exists only once the failure has reached run(), so virtual time must
            // not advance before it is seen.
            QTRY_COMPARE(timers.dueIn("user-search-retry"), qint64(wait));
            timers.advanceBy(wait - 1);
            QCOMPARE(server.asked.size(), asked); // not before its time
            timers.advanceBy(1);
            QTRY_COMPARE(server.asked.size(), asked + 1);
        }
        QVERIFY(search->isSearching());
        server.answer({"gina"});
        QTRY_COMPARE(names(*search), QStringList{"gina"});
    }
};

QTEST_GUILESS_MAIN(TestUserSearch)
#include "test_user_search.moc"
