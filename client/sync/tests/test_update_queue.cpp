#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/rest_peer.h"
#include "support/virtual_scheduler.h"
#include "sync/sync.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

// The engine's realtime updates and settings writes against a REST peer that the test scripts.
class UpdateQueueTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RestPeer peer;
    VirtualScheduler clock;
    std::unique_ptr<EngineRig> rig; // a network of its own per test: held calls of one keep its connections
    int seq = 0;

    void update(const QJsonObject& body) {
        rig->sync->handleUpdate(
            QJsonObject{{"id", QString::number(++seq)}, {"seq", seq}, {"body", body}, {"createdAt", 1000}});
    }
    void renameTo(const QString& name) {
        update(QJsonObject{{"t", "update-account"}, {"id", "account"}, {"firstName", name}});
    }
    QString firstName() const { return rig->storage->state().profile.fields.value("firstName").toString(); }

    void start(RestPeer::Handler handler) {
        peer.onRequest(std::move(handler));
        QVERIFY(rig->start());
    }

private slots:
    void init() {
        clock = VirtualScheduler{};
        seq = 0;
        EngineRig::Options options;
        options.folder = dir.path();
        options.clock = &clock;
        options.random = [] {
            return 0.5;
        };
        options.serverUrl = peer.endpoint();
        options.keychain = "TandryUpdates";
        rig = std::make_unique<EngineRig>(options);
    }

    void cleanup() {
        rig->sync.reset();
        peer.release({503, {}}); // frees the connections that held calls take
        QTest::qWait(50);
        const QString tokenFile = rig->tokens->fallbackPath();
        rig.reset();
        QFile::remove(dir.path() + "/default.json");
        QFile::remove(tokenFile);
    }

    // An update that needs a fetch (a session whose key is unknown, a feed post's author) waits for it only
    // so long; the updates behind it then go on.
    void aHungFetchHoldsLaterUpdatesOnlySoLong_data() {
        QTest::addColumn<QJsonObject>("needsFetch");
        QTest::newRow("message of an unknown session") << QJsonObject{
            {"t", "new-message"},
            {"sid", "unknown"},
            {"message", QJsonObject{{"id", "m1"},
                                    {"seq", 1},
                                    {"content", QJsonObject{{"t", "encrypted"}, {"c", "AAAA"}}},
                                    {"createdAt", 1}}}};
        QTest::newRow("feed post of an unknown user")
            << QJsonObject{{"t", "new-feed-post"},
                           {"id", "f1"},
                           {"body", QJsonObject{{"kind", "friend_request"}, {"uid", "stranger"}}},
                           {"cursor", "0-1"},
                           {"createdAt", 1},
                           {"repeatKey", QJsonValue::Null}};
    }
    void aHungFetchHoldsLaterUpdatesOnlySoLong() {
        QFETCH(QJsonObject, needsFetch);
        start([](const RestPeer::Request&) { return std::nullopt; }); // nothing ever answers
        update(needsFetch);
        renameTo("after");
        QTRY_VERIFY(!peer.requests().isEmpty());
        QCOMPARE(firstName(), QString()); // still waiting on the fetch
        clock.advanceBy(9999);
        QCOMPARE(firstName(), QString());
        clock.advanceBy(1);
        QCOMPARE(firstName(), QStringLiteral("after"));
        QVERIFY(rig->sync->awaitUpdates().isReady());
    }

    void anyFailureOfOneUpdateLeavesTheQueueGoing() {
        start([](const RestPeer::Request&) { return std::nullopt; });
        bool thrown = false;
        connect(rig->storage.get(), &Storage::changed, this, [&] {
            if (!std::exchange(thrown, true))
                throw 42; // not a std::exception
        });
        renameTo("first");
        renameTo("second");
        QVERIFY(thrown);
        QCOMPARE(firstName(), QStringLiteral("second"));
        QVERIFY(rig->sync->awaitUpdates().isReady());
    }

    // Another device keeps writing settings: the change is written at the server's version, a bounded number
    // of times, and never dropped.
    void settingsConflictsAreWrittenAtTheServersVersionAndEnd_data() {
        QTest::addColumn<bool>("serverSettles");
        QTest::addColumn<int>("writes");
        QTest::newRow("the server takes the second write") << true << 2;
        QTest::newRow("the server conflicts every time") << false << 5;
    }
    void settingsConflictsAreWrittenAtTheServersVersionAndEnd() {
        QFETCH(bool, serverSettles);
        QFETCH(int, writes);
        rig->storage->applySettings(settingsDefaults(),
                                    10); // this device has seen a newer version than the server
        QList<double> expected;
        start([&](const RestPeer::Request& request) -> std::optional<RestPeer::Answer> {
            if (!request.target.startsWith("/v1/account/settings"))
                return RestPeer::Answer{}; // held calls would take every connection the settings need
            if (request.method == "GET")
                return RestPeer::Answer{200, R"({"settings":null,"settingsVersion":4})"};
            const double version =
                QJsonDocument::fromJson(request.body).object().value("expectedVersion").toDouble();
            expected.append(version);
            if (serverSettles && version == 3)
                return RestPeer::Answer{200, R"({"success":true,"version":4})"};
            return RestPeer::Answer{
                200, QByteArray(R"({"success":false,"error":"version-mismatch","currentVersion":)") +
                         QByteArray::number(3 + expected.size() - (serverSettles ? 1 : 0)) +
                         R"(,"currentSettings":null})"};
        });
        rig->sync->applySettings(QJsonObject{{"viewInline", true}});
        // Each write after a conflict waits its turn on the test's clock: move it on until the writes are in.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (expected.size() >= writes)
                    return true;
                clock.advanceBy(1000);
                return false;
            },
            30000));
        QTRY_VERIFY_WITH_TIMEOUT(rig->sync->settingsSync().awaitQueue().isReady(), 10000); // the run ended
        QCOMPARE(expected.size(), writes);
        QCOMPARE(expected.first(), 10.0);
        for (qsizetype i = 1; i < expected.size(); ++i)
            QVERIFY2(expected.at(i) < 10, "each write after a conflict is based on the server's version");
        QCOMPARE(rig->storage->state().settings.fields.value("viewInline").toBool(), true);
        QCOMPARE(rig->sync->pendingSettings().value("viewInline").toBool(), true);
    }
    // A change made while the run reads the settings back is not hidden by that read while its own write
    // waits.
    void aChangeMadeDuringTheReadBackStaysShown() {
        int posts = 0, gets = 0;
        start([&](const RestPeer::Request& request) -> std::optional<RestPeer::Answer> {
            if (!request.target.startsWith("/v1/account/settings"))
                return RestPeer::Answer{};
            if (request.method == "GET") {
                if (++gets == 2)
                    return std::nullopt; // the read-back of the first write waits
                return RestPeer::Answer{200, R"({"settings":null,"settingsVersion":1})"};
            }
            if (++posts == 2)
                return std::nullopt; // the second change's write waits too
            return RestPeer::Answer{200, R"({"success":true,"version":1})"};
        });
        QTRY_COMPARE(gets, 1);
        QTRY_VERIFY(rig->sync->settingsSync().awaitQueue().isReady());
        rig->sync->applySettings(QJsonObject{{"wrapLinesInDiffs", true}});
        QTRY_COMPARE(peer.held(), 1);
        rig->sync->applySettings(QJsonObject{{"viewInline", true}});
        peer.release({200, R"({"settings":null,"settingsVersion":2})"}); // the version of the first write
        QTRY_COMPARE(posts, 2);
        QCOMPARE(rig->storage->state().settings.fields.value("viewInline").toBool(), true);
        QCOMPARE(rig->sync->pendingSettings().value("viewInline").toBool(), true);
    }
};

QTEST_GUILESS_MAIN(UpdateQueueTest)
#include "test_update_queue.moc"
