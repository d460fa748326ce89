#include "connection/life_guard.h"
#include "sync/operations.h"
#include "sync/sharing.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {
constexpr int kWait = 20000;
// Well inside any request's time-out: a call closed by then was closed by the engine's end.
constexpr int kClosedWithinMs = 3000;
} // namespace

// The engine ends (a sign-out) while calls through the channel's REST helper wait on a server that never
// answers them. Run under the asan preset too, where a touch of the gone engine is a failure.
class SyncEndingTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // Starts a call and tells whether it ever ended.
    template <typename T> std::shared_ptr<bool> started(QCoro::Task<T> task) {
        auto ended = std::make_shared<bool>(false);
        [](QCoro::Task<T> task, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
            }
            *ended = true;
        }(std::move(task), ended);
        return ended;
    }

    static QJsonArray held(SyncHarness& client) {
        return client.control("GET", "/rest-holds").toObject().value("held").toArray();
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void endingClosesTheChannelHelpersCallsAtOnce() {
        SyncHarness client(standIn, standIn.createAccount());
        const QString sid =
            client.control("POST", "/sessions", QJsonObject{}).toObject().value("id").toString();
        QVERIFY(client.restoreConnected());
        client.control("PUT", "/rest-holds",
                       QJsonObject{{"prefixes", QJsonArray{"/v1/sessions", "/v1/machines"}}});

        const QList<std::shared_ptr<bool>> calls{
            started(sessionDelete(*client.sync, sid)),         // the operations' own helper call
            started(sessionShareLeave(*client.sync, sid)),     // sharing
            started(client.sync->refreshMachines()),           // a runner's fetch
            started(sessionSharePreview(*client.sync, "tok")), // sharing, a read
        };
        QTRY_COMPARE_WITH_TIMEOUT(held(client).size(), calls.size(), kWait);
        int changes = 0;
        connect(client.storage.get(), &Storage::changed, this, [&changes] { ++changes; });

        client.sync.reset();

        const auto allClosed = [&] {
            const QJsonArray requests = held(client);
            return std::all_of(requests.begin(), requests.end(), [](const QJsonValue& request) {
                return request.toObject().value("closedByClient").toBool();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), kClosedWithinMs);
        QCOMPARE(held(client).size(), calls.size()); // none sent again
        QTest::qWait(300);
        QCOMPARE(changes, 0);
        for (const auto& ended : calls)
            QCOMPARE(*ended, false); // unwound, not resumed into the gone engine
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{}}});
    }
};

QTEST_GUILESS_MAIN(SyncEndingTest)
#include "test_sync_ending.moc"
