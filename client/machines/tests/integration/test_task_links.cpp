// A session started from a task is linked back to it in the account's key-value store, against the stand-in
// server: the link shows at once, reaches the server sealed, and other tasks and unknown ids stay as they
// were.
#include "connection/kv_client.h"
#include "connection/rest_client.h"
#include "encryption/encryption.h"
#include "machines/hand_over.h"
#include "machines/task_links.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {

constexpr int kWait = 10000;

// The task already has a link named "old", so the test can tell whether a new link is added to the
// others or replaces them.
QJsonObject task(const QString& id, const QString& title) {
    return QJsonObject{
        {"id", id},
        {"title", title},
        {"done", false},
        {"status", "TODO"},
        {"createdAt", 1000},
        {"updatedAt", 1000},
        {"linkedSessions", QJsonObject{{"old", QJsonObject{{"title", "Clarify: x"}, {"linkedAt", 5}}}}}};
}

} // namespace

class TaskLinksTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // The address is looked up through a reference to `server`, which must outlive these
    // dependencies; the fixture's own member does.
    RestClient::Dependencies restTo(StandIn& server) {
        return RestClient::Dependencies{server.network(), [&server] { return server.url(); }, nullptr,
                                        Backoff{}};
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QSKIP(qPrintable(standIn.missingReason()));
    }

    void aStartedSessionIsLinkedToItsTaskOnTheServer() {
        const StandIn::Account account = standIn.createAccount();
        // Made from the account's secret, so the test can seal tasks for the client and open what
        // the client writes.
        const auto sealer = Encryption::create(account.secretBytes);
        QVERIFY(sealer);
        const AuthCredentials credentials{account.token, account.secret};
        RestClient rest(restTo(standIn));
        // Both tasks are stored before the client connects, so its first load finds them. The
        // second serves to show that linking one task leaves another alone.
        const QJsonObject written =
            await(kvMutate(rest, credentials,
                           {{"todo.t1", sealer->encryptRaw(task("t1", "Ship the release")), -1},
                            {"todo.t2", sealer->encryptRaw(task("t2", "Other")), -1}}));
        QVERIFY(written.value("success").toBool());

        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        // The to-do state is optional and empty until loaded, so it is tested before use. The
        // helpers below read it unchecked and rely on this wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            client.storage->state().todoState &&
                client.storage->state().todoState->value("todos").toObject().contains("t1"),
            kWait);

        const auto storedVersion = [&] {
            return client.storage->state()
                .todoState->value("versions")
                .toObject()
                .value("todo.t1")
                .toDouble();
        };
        // Noted before the link is made, to compare with the version recorded after the write.
        const double loadedVersion = storedVersion();
        installTaskLinker(*client.sync, restTo(standIn));
        linkTaskToSession("t1", "s-new", "Ship the release", "Work on: Ship the release");
        linkTaskToSession("unknown", "s-new", "Nothing", "Clarify: Nothing"); // ignored

        // At once in the store, the earlier link kept.
        const auto linksInStore = [&] {
            return client.storage->state()
                .todoState->value("todos")
                .toObject()
                .value("t1")
                .toObject()
                .value("linkedSessions")
                .toObject();
        };
        // Compared without retrying, because the link has to show before the server has answered.
        QCOMPARE(linksInStore().value("s-new").toObject().value("title").toString(),
                 QStringLiteral("Work on: Ship the release"));
        QVERIFY(linksInStore().contains("old"));

        // Then on the server, sealed, with its new version recorded.
        const auto serverTask = [&](const QString& key) -> QJsonObject {
            // Asks the server directly, past the client's store. A missing key or a value that
            // does not unseal gives an empty object, so a polling check just tries again.
            const std::optional<KvEntry> entry = await(kvGet(rest, credentials, key));
            if (!entry)
                return {};
            return sealer->decryptRaw(entry->value).value_or(QJsonValue()).toObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverTask("todo.t1").value("linkedSessions").toObject().contains("s-new"),
                                 kWait);
        const QJsonObject onServer = serverTask("todo.t1");
        QCOMPARE(onServer.value("title").toString(), QStringLiteral("Ship the release"));
        QVERIFY(onServer.value("linkedSessions").toObject().contains("old"));
        // The installed linker stamps the link with the current time in milliseconds, far above
        // 1000, while the old link carries 5.
        QVERIFY(onServer.value("linkedSessions")
                    .toObject()
                    .value("s-new")
                    .toObject()
                    .value("linkedAt")
                    .toDouble() > 1000);
        // Polled on its own, because the client may record the new version a little after the
        // server holds the new task.
        QTRY_VERIFY_WITH_TIMEOUT(storedVersion() > loadedVersion, kWait);
        QVERIFY(!serverTask("todo.t2").value("linkedSessions").toObject().contains("s-new"));
        // Linking an unknown task must not create a key for it on the server.
        QVERIFY(!await(kvGet(rest, credentials, "todo.unknown")));
        // The installed writer refers to this client's engine, so it is removed before `client`
        // goes out of scope.
        removeTaskLinker(*client.sync);
    }
};

QTEST_GUILESS_MAIN(TaskLinksTest)
#include "test_task_links.moc"
