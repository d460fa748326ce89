#include "connection/life_guard.h"
#include "connection/tandry_error.h"
#include "encryption/encoding.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/rest_peer.h"
#include "sync/operations.h"
#include "sync/sharing.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

// The engine ends (a sign-out) while its calls are out: whatever then comes back (an answer, a failure, the
// end of a retry wait) touches nothing of it. Run under the asan preset, where any such touch is a failure.
class EngineLifetimeTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RestPeer peer;
    QNetworkAccessManager network;
    std::unique_ptr<EngineRig> rig;
    int retryWaits = 0;
    qsizetype firstRequest = 0; // the peer outlives each test's engine: where this test's requests start
    qsizetype firstDropped = 0;

    // Starts a call and tells whether it ever ended.
    template <typename T> std::shared_ptr<bool> started(QCoro::Task<T> task) {
        auto ended = std::make_shared<bool>(false);
        [](QCoro::Task<T> task, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            try {
                co_await task;
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
            }
            *ended = true;
        }(std::move(task), ended);
        return ended;
    }

    void answerEverything(RestPeer::Answer answer) {
        for (int round = 0; round < 5; ++round) { // requests queued behind held ones come in later rounds
            peer.release(answer);
            QTest::qWait(100);
        }
    }

private slots:
    void init() {
        peer.onRequest([](const RestPeer::Request&) { return std::nullopt; }); // hold every call
        firstRequest = peer.requests().size();
        firstDropped = peer.dropped().size();
        EngineRig::Options options;
        options.folder = dir.path();
        options.network = &network;
        options.clock = nullptr; // its own timers, which end with it
        options.random = [this] {
            ++retryWaits;
            return 0.3;
        };
        options.serverUrl = peer.endpoint();
        options.keychain = "TandryLifetime";
        rig = std::make_unique<EngineRig>(options);
        QVERIFY(rig->start());
        retryWaits = 0;
    }

    void cleanup() { rig.reset(); }

    void endingMidCallTouchesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("inRetryWait");
        QTest::newRow("answered afterwards") << 200 << false;
        QTest::newRow("failed afterwards") << 500 << false;
        QTest::newRow("ended during a retry wait") << 500 << true;
    }
    void endingMidCallTouchesNothing() {
        QFETCH(int, status);
        QFETCH(bool, inRetryWait);
        const auto deleted = started(sessionDelete(*rig->sync, "s1"));
        const auto left = started(sessionShareLeave(*rig->sync, "s2"));
        const auto joined = started(
            sessionShareJoin(*rig->sync, "token", encodeBase64(QByteArray(32, 'k'), Base64Variant::Url)));
        const auto idle = started(rig->sync->awaitIdle());
        QTRY_VERIFY(peer.held() >= 6);
        if (inRetryWait) {
            peer.release({status, {}});
            QTRY_VERIFY(retryWaits > 0); // a runner waits to try again
        }
        const auto changes = std::make_shared<int>(0);
        connect(rig->storage.get(), &Storage::changed, this, [changes] { ++*changes; });

        rig->sync.reset();
        answerEverything({status, "{}"}); // also sends what was queued before the end
        const int sent = peer.requests().size();
        QTest::qWait(700); // past every retry wait

        QCOMPARE(*changes, 0);
        QCOMPARE(*idle, false); // unwound, not resumed into a gone engine
        if (!inRetryWait) {
            QCOMPARE(*deleted, false);
            QCOMPARE(*left, false);
            QCOMPARE(*joined, false);
        }
        QCOMPARE(peer.requests().size(), sent); // no retry after the end
    }

    // The peer never answers: the engine's own REST calls (friends, feed, artifacts, tasks) are closed when
    // it ends, not left open until their time-outs.
    void endingCancelsItsCallsStillOut() {
        const QList<QByteArray> ownPaths{"/v1/friends", "/v1/feed", "/v1/artifacts", "/v1/kv"};
        const auto isOwn = [&](const QByteArray& target) {
            return std::any_of(ownPaths.begin(), ownPaths.end(),
                               [&](const QByteArray& path) { return target.startsWith(path); });
        };
        QTRY_VERIFY(peer.held() >= 6); // as many as the network manager runs at once to one host
        const auto ownRequests = [&] {
            QList<QByteArray> own;
            for (const auto& request : peer.requests().mid(firstRequest)) {
                if (isOwn(request.target))
                    own.append(request.target);
            }
            std::sort(own.begin(), own.end());
            return own;
        };
        QVERIFY(!ownRequests().isEmpty());
        QCOMPARE(peer.dropped().size(), firstDropped);
        const auto changes = std::make_shared<int>(0);
        connect(rig->storage.get(), &Storage::changed, this, [changes] { ++*changes; });

        rig->sync.reset();

        const auto droppedOwnCalls = [&] {
            QList<QByteArray> dropped;
            for (const auto& target : peer.dropped().mid(firstDropped)) {
                if (isOwn(target))
                    dropped.append(target);
            }
            std::sort(dropped.begin(), dropped.end());
            return dropped;
        };
        // Every one of them that reached the peer (one still on its way when the engine ended included).
        QTRY_COMPARE_WITH_TIMEOUT(droppedOwnCalls(), ownRequests(), 3000);
        QTest::qWait(700); // past every retry wait
        // A call tried again or sent from the queue after the end would be held by the peer, not dropped. On
        // a loaded machine a request already written before the end can still reach the peer now: it arrives
        // cancelled, as the others did.
        QTRY_COMPARE_WITH_TIMEOUT(droppedOwnCalls(), ownRequests(), 3000);
        QCOMPARE(*changes, 0);
    }

    // The channel outlives the engine; a remote call made through it afterwards finds no keys (the engine's
    // encryption root went with it) and fails plainly.
    void aRemoteCallAfterTheEndFindsNoKeys() {
        rig->sync.reset();
        bool failed = false;
        QString message;
        QCoro::waitFor([](ApiSocket& socket, bool& failed, QString& message) -> QCoro::Task<> {
            try {
                co_await socket.sessionRPC(QStringLiteral("session-1"), QStringLiteral("bash"),
                                           QJsonObject{});
            } catch (const ClientError& error) {
                failed = true;
                message = error.message();
            }
        }(*rig->socket, failed, message));
        QVERIFY(failed);
        QCOMPARE(message, QStringLiteral("Session encryption not found for session-1"));
    }
};

QTEST_GUILESS_MAIN(EngineLifetimeTest)
#include "test_engine_lifetime.moc"
