// Two reads of the list of sessions at once (the runner's and one an update asks for): whatever order their
// opening on the pool ends in, the store keeps the list that came last. A session removed while a list is out
// is not brought back by it.
#include "connection/life_guard.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "encryption/session_encryption.h"
#include "store/storage.h"
#include "support/engine_rig.h"
#include "support/rest_peer.h"
#include "sync/resource_fetchers.h"
#include "sync/sync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <deque>

using namespace tandry;
using namespace tandry::testing;

class SessionListFetchesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RestPeer peer;
    QNetworkAccessManager network;
    std::unique_ptr<EngineRig> rig;
    std::deque<QByteArray> lists; // the next answers to GET /v1/sessions; none left: held
    const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();

    static std::shared_ptr<bool> started(QCoro::Task<> task) {
        auto ended = std::make_shared<bool>(false);
        [](QCoro::Task<> task, std::shared_ptr<bool> ended) -> QCoro::Task<> {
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

    QJsonObject record(const QString& id, const QString& key, const QString& metadata, int version) const {
        return QJsonObject{{"id", id},
                           {"seq", version},
                           {"createdAt", 1},
                           {"updatedAt", version},
                           {"active", true},
                           {"metadata", metadata},
                           {"metadataVersion", version},
                           {"dataEncryptionKey", key}};
    }

    // One data key for every listed session, as the list carries it sealed for this account, and metadata
    // sealed with it.
    struct ListKey {
        QString key;
        std::shared_ptr<const Encryptor> aes;
        QString metadata(const QString& path = QStringLiteral("/p")) const {
            return SessionEncryption("x", aes, std::make_shared<EncryptionCache>())
                .encryptRaw(QJsonObject{{"path", path}, {"host", "box"}});
        }
    };
    ListKey listKey() const {
        const QByteArray dataKey(32, '\x07');
        return {encodeBase64(rig->sync->encryption()->encryptEncryptionKey(dataKey)),
                std::shared_ptr<const Encryptor>(AES256Encryption::create(dataKey))};
    }
    // The server's answer listing `ids`, each at `version`.
    QByteArray listOf(const QStringList& ids, int version = 1) const {
        const ListKey sealing = listKey();
        const QString metadata = sealing.metadata();
        QJsonArray sessions;
        for (const QString& id : ids)
            sessions.append(record(id, sealing.key, metadata, version));
        return QJsonDocument(QJsonObject{{"sessions", sessions}}).toJson(QJsonDocument::Compact);
    }

private slots:
    void init() {
        peer.onRequest([this](const RestPeer::Request& request) -> std::optional<RestPeer::Answer> {
            if (!request.target.startsWith("/v1/sessions"))
                return RestPeer::Answer{404, "{}"}; // nothing held, so no call waits for a connection
            if (lists.empty())
                return std::nullopt;
            RestPeer::Answer answer{200, lists.front()};
            lists.pop_front();
            return answer;
        });
        EngineRig::Options options;
        options.folder = dir.path();
        options.network = &network;
        options.clock = nullptr;
        options.serverUrl = peer.endpoint();
        options.keychain = "TandrySessionListFetches";
        lists.push_back(R"({"sessions":[]})"); // the runner's own read at the start
        rig = std::make_unique<EngineRig>(options);
        QVERIFY(rig->start());
        QTRY_VERIFY_WITH_TIMEOUT(lists.empty() && !rig->sync->sessionsSync().isRunning(), 20000);
    }

    void cleanup() {
        rig.reset();
        lists.clear();
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
    }

    // A long list whose second half (under two threads, the second slice) takes a while to open.
    QJsonArray longList(const QString& key, const QString& metadata) const {
        QJsonArray list;
        for (int i = 0; i < 3000; ++i)
            list.append(QJsonObject()); // no id: nothing to open
        for (int i = 0; i < 2999; ++i)
            list.append(record(QString("other-%1").arg(i), key, metadata, 1));
        list.append(record("s", key, metadata, 1));
        return list;
    }

    // The first list is long, its second half slow to open; the second, read while the first is still
    // opening, is short and done first. The first must not then put its older record back.
    void theListThatCameLastStays() {
        QThreadPool::globalInstance()->setMaxThreadCount(2); // two slices: a quick half and a slow one
        const ListKey sealing = listKey();
        const QJsonArray older = longList(sealing.key, sealing.metadata("/old"));
        const QJsonArray newer{record("s", sealing.key, sealing.metadata("/new"), 2)};

        lists.push_back(QJsonDocument(QJsonObject{{"sessions", older}}).toJson(QJsonDocument::Compact));
        const auto first = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(lists.empty() && QThreadPool::globalInstance()->activeThreadCount() > 0,
                                 20000);
        lists.push_back(QJsonDocument(QJsonObject{{"sessions", newer}}).toJson(QJsonDocument::Compact));
        const auto second = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*first && *second, 60000);

        const Session* session = rig->storage->session("s");
        QVERIFY(session);
        QCOMPARE(session->metadataText("path"), QString("/new"));
        QCOMPARE(session->record.value("metadataVersion").toInt(), 2);
    }

    // A session deleted while a list is out stays deleted: that list was made before the deletion. A list
    // asked for afterwards is the server's word again.
    void aSessionRemovedWhileAListIsOutStaysRemoved() {
        const QByteArray list = listOf({"s"});
        lists.push_back(list);
        const auto first = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*first, 20000);
        QVERIFY(rig->storage->session("s"));

        lists.push_back(list);
        const auto out = started(rig->sync->fetchers().fetchSessions());
        rig->sync->removeSessionLocally("s");
        QTRY_VERIFY_WITH_TIMEOUT(*out, 20000);
        QVERIFY(!rig->storage->session("s"));
        QVERIFY(!rig->sync->encryption()->getSessionEncryption("s"));

        lists.push_back(list);
        const auto later = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*later, 20000);
        QVERIFY(rig->storage->session("s"));
    }

    // The list read again with nothing changed on the server (as the channel connects at start) leaves the
    // store as it is: not opened, not applied again; a list that differs in anything is.
    void theSameListAgainChangesNothing() {
        const QByteArray list = listOf({"s"});
        lists.push_back(list);
        const auto first = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*first, 20000);
        QVERIFY(rig->storage->session("s"));

        QSignalSpy replaced(rig->storage.get(), &Storage::sessionsChanged);
        QSignalSpy updated(rig->storage.get(), &Storage::sessionUpdated);
        lists.push_back(list);
        const auto again = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*again, 20000);
        QCOMPARE(replaced.size() + updated.size(), 0);

        lists.push_back(listOf({"s"}, 2));
        const auto changed = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*changed, 20000);
        QVERIFY(replaced.size() + updated.size() > 0);
        QCOMPARE(rig->storage->session("s")->record.value("metadataVersion").toInt(), 2);
    }

    // The same list again after the store changed here (an activity event: the agent thinking, the session
    // seen later) puts that session back as the list has it, thinking no more, as a fresh read of the list
    // does; the sessions nothing touched are left alone.
    void theSameListAgainPutsBackWhatChangedSince() {
        const QByteArray list = listOf({"s", "t"});
        lists.push_back(list);
        const auto first = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*first, 20000);
        QVERIFY(rig->storage->session("s") && rig->storage->session("t"));

        Session active = *rig->storage->session("s");
        active.record.insert("activeAt", 99);
        active.thinking = true;
        active.thinkingAt = 99;
        rig->sync->applySessions({active});
        QVERIFY(rig->storage->session("s")->thinking);

        QSignalSpy updated(rig->storage.get(), &Storage::sessionUpdated);
        lists.push_back(list);
        const auto again = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(*again, 20000);
        const Session* s = rig->storage->session("s");
        QVERIFY(s);
        QVERIFY(!s->thinking);
        QCOMPARE(s->thinkingAt, 0.0);
        QCOMPARE(s->activeAt(), 0.0);
        QCOMPARE(s->metadataText("path"), QString("/p"));
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated.at(0).at(0).toString(), QString("s"));
    }

    // The engine ends (a sign-out) while the list opens on the pool: what the pool then gives back touches
    // nothing (run under the asan preset, where any touch of the gone engine is a failure).
    void endingWhileTheListOpensTouchesNothing() {
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        const ListKey sealing = listKey();
        const QString key = sealing.key;
        const QString metadata = sealing.metadata();
        lists.push_back(
            QJsonDocument(QJsonObject{{"sessions", longList(key, metadata)}}).toJson(QJsonDocument::Compact));
        const auto fetch = started(rig->sync->fetchers().fetchSessions());
        QTRY_VERIFY_WITH_TIMEOUT(lists.empty() && QThreadPool::globalInstance()->activeThreadCount() > 0,
                                 20000);
        const auto changes = std::make_shared<int>(0);
        connect(rig->storage.get(), &Storage::changed, this, [changes] { ++*changes; });

        rig->sync.reset();
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
        for (int turn = 0; turn < 20; ++turn) // the pool's answers reach the loop, one slice a turn
            QCoreApplication::processEvents();

        QCOMPARE(*fetch, false); // unwound, not resumed into the gone engine
        QCOMPARE(*changes, 0);
        QVERIFY(!rig->storage->session("s"));
    }
};

QTEST_GUILESS_MAIN(SessionListFetchesTest)
#include "test_session_list_fetches.moc"
