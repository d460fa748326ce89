/*
 * These tests start an asynchronous call, destroy the object it belongs to while the call is
 * suspended, then let the call go on and check that nothing is reported. Most calls are held at a
 * Pause, which hands the test a coroutine handle to resume later; the link approval is held by an
 * HTTP answer that has not been handled yet. Callbacks write into locals of the test, so a late
 * alert, callback or progress report shows up as a changed list or counter. The order is fixed:
 * start, make sure the call is suspended, destroy the owner, resume, compare.
 */
#include "connection/device_link.h"
#include "connection/tandry_action.h"
#include "connection/tandry_error.h"
#include "connection/token_storage.h"
#include "encryption/encoding.h"
#include "support/scripted_http_server.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

// A screen's objects end (the screen closes) while their calls are out: what comes back afterwards touches
// nothing of them. Run under the asan preset, where any such touch is a failure.
class OwnerLifetimeTest : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

private slots:
    void anActionEndedMidRunStaysSilent_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds afterwards") << false;
        QTest::newRow("fails afterwards") << true;
    }
    void anActionEndedMidRunStaysSilent() {
        QFETCH(bool, fails);
        std::coroutine_handle<> paused;
        QStringList alerts;
        auto* action = new TandryAction(
            [&paused, fails]() -> QCoro::Task<> { // what it reads after the pause is its own
                co_await Pause{&paused};
                // A lambda coroutine keeps its captures in the closure, not in its own frame.
                // Reading `fails` here therefore needs the closure to outlive the deleted action.
                if (fails)
                    throw ConnectionError("gone");
            },
            [&](const QString& title, const QString&) { alerts.append(title); });
        action->run();
        // An empty handle would mean the action never reached its pause, and the resume below
        // would have nothing to continue.
        QVERIFY(paused);
        delete action;
        resume(paused);
        QCOMPARE(alerts, QStringList());
    }

    void aLinkApproverEndedMidApprovalStaysSilent_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("approved afterwards") << 200;
        QTest::newRow("refused afterwards") << 500;
    }
    void aLinkApproverEndedMidApprovalStaysSilent() {
        QFETCH(int, status);
        ScriptedHttpServer server;
        server.script({{status, "{}"}});
        QStringList alerts;
        int callbacks = 0;
        auto* approver = new LinkApprover(
            LinkApprover::Kind::Account,
            LinkServer{&network,
                       [&] {
                           return server.endpoint();
                       }},
            "token", SecureBytes(QByteArray(32, 's')), {},
            [&](const QString& title, const QString&, std::function<void()>) { alerts.append(title); },
            {[&] { ++callbacks; },
             [&](const QString&) {
                 ++callbacks;
             }});
        const auto link = accountLink(generateAuthKeyPair().publicKey);
        bool ended = false;
        // The lambda captures nothing: its parameters are copied into the coroutine frame and stay
        // valid after this statement. A QCoro task starts at once, so the approval is already
        // under way when the call returns.
        [](LinkApprover* approver, QString link, bool* ended) -> QCoro::Task<> {
            co_await approver->processAuthUrl(link);
            *ended = true;
        }(approver, link, &ended);
        delete approver; // before the answer comes back
        // Waiting for the request proves that the approval really went out; otherwise the silence
        // below would prove nothing.
        QTRY_COMPARE(server.requests().size(), 1);
        // Silence has no event to wait for, so a fixed time lets the answer arrive and be handled.
        QTest::qWait(100);
        QCOMPARE(alerts, QStringList());
        // Both callbacks raise the same counter, so zero covers the 200 row and the 500 row alike.
        QCOMPARE(callbacks, 0);
        QVERIFY(!ended);
    }

    // The app ends while the keychain still has to answer (a locked keyring waits for its password): the
    // answer that comes afterwards reads nothing of the ended storage.
    void aTokenStorageEndedMidKeychainCallStaysSilent() {
        // Suspends each keychain call before it answers and leaves the handle in `paused`, so the
        // test decides when the answer comes.
        class HeldKeychain final : public Keychain {
        public:
            std::coroutine_handle<> paused;
            QCoro::Task<Answer> read(QString, QString) override {
                co_await Pause{&paused};
                co_return Answer{Outcome::EntryNotFound, {}};
            }
            QCoro::Task<Answer> write(QString, QString, QByteArray) override {
                co_await Pause{&paused};
                co_return Answer{Outcome::Unavailable, {}};
            }
            QCoro::Task<Answer> remove(QString, QString) override {
                co_await Pause{&paused};
                co_return Answer{Outcome::Unavailable, {}};
            }
        };
        QTemporaryDir dir;
        for (int call = 0; call < 3; ++call) {
            // A new keychain for each round starts with an empty handle, so the check below cannot
            // pass on a handle left from the round before. It must outlive the storage, because
            // the resume reads its handle.
            HeldKeychain keychain;
            auto* storage =
                new TokenStorage({"Tandry-test", dir.path(), TokenStorage::Backend::Auto, &keychain});
            bool ended = false;
            // The task is moved into a parameter and so lives in the coroutine frame; `auto`
            // accepts whatever task type the three calls return.
            const auto watch = [](auto task, bool* ended) -> QCoro::Task<> {
                co_await std::move(task);
                *ended = true;
            };
            if (call == 0)
                watch(storage->getCredentials(), &ended);
            else if (call == 1)
                watch(storage->setCredentials({"t", "s"}), &ended);
            else
                watch(storage->removeCredentials(), &ended);
            QVERIFY(keychain.paused);
            delete storage;
            resume(keychain.paused);
            QVERIFY(!ended);
        }
    }

    void aDeviceLinkWaitStopsWithItsScreen() {
        ScriptedHttpServer server; // answers "{}": still waiting
        std::coroutine_handle<> paused;
        QList<int> progress;
        bool ended = false;
        auto screen = std::make_unique<LifeGuard>();
        QRWaitOptions options;
        options.onProgress = [&](int n) {
            progress.append(n);
        };
        // Replaces the real wait between polls with a pause, so the screen can close at exactly
        // that point.
        options.delay = [&](int) -> QCoro::Task<> {
            co_await Pause{&paused};
        };
        options.owner = screen->token();
        const BoxKeyPair keyPair = generateAuthKeyPair();
        // `keyPair` is a reference, so the frame does not own it; the local above has to live as
        // long as the coroutine may run. The server and the options are copied.
        [](LinkServer server, const BoxKeyPair& keyPair, QRWaitOptions options,
           bool* ended) -> QCoro::Task<> {
            co_await authQRWait(server, keyPair, options);
            *ended = true;
        }(LinkServer{&network,
                        [&] {
                            return server.endpoint();
                        }},
                        keyPair, options, &ended);
        // The first poll needs network events before it gets to the delay, so this check runs the
        // event loop instead of testing once.
        QTRY_VERIFY(paused);
        QCOMPARE(progress, QList<int>{0});
        screen.reset(); // the linking screen closes during the wait between polls
        resume(paused);
        QTest::qWait(100);
        QCOMPARE(server.requests().size(), 1); // no further poll
        QCOMPARE(progress, QList<int>{0});
        QVERIFY(!ended);
    }
};

QTEST_GUILESS_MAIN(OwnerLifetimeTest)
#include "test_owner_lifetime.moc"
