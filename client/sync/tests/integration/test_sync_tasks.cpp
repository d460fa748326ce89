/*
 * Checks the three ways in which an account's sealed tasks reach the client: the first read,
 * updates while connected, and another read when the channel connects. Tests that need tasks write
 * them straight to the server, sealed with a key made from the account's own secret so that the
 * client can open them. The result is then read from the client's storage. Every write names the
 * version it expects to replace, or -1 for a new key, so the writes within a test must keep their
 * order.
 */
#include "connection/kv_client.h"
#include "connection/rest_client.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "sync_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;

namespace {
constexpr int kWaitMs = 10000;

// Sets "done" and "status" from one flag, so the two cannot disagree. The timestamps are the same
// for every task and so give no hint of the order that the tests expect.
QJsonObject task(const QString& id, const QString& title, bool done) {
    return QJsonObject{{"id", id},
                       {"title", title},
                       {"done", done},
                       {"status", done ? "DONE" : "TODO"},
                       {"createdAt", 1000},
                       {"updatedAt", 1000},
                       {"linkedSessions", QJsonObject()}};
}

} // namespace

// The task list sealed in the account's key-value store, loaded by the engine and kept current by the
// server's key-value updates.
class SyncTasksTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // Writes as another device of the account would, straight to the server.
    static QJsonObject write(StandIn& server, const StandIn::Account& account, QList<KvMutation> mutations) {
        // The address is passed as a function that refers to the server. That reference stays
        // valid because the request is awaited before this method returns.
        RestClient rest(RestClient::Dependencies{server.network(), [&server] { return server.url(); },
                                                 nullptr, Backoff{}});
        return await(kvMutate(rest, AuthCredentials{account.token, account.secret}, std::move(mutations)));
    }

    // Gives an empty object while no list is held, so that polls can look up keys at any time
    // without reading an empty optional.
    static QJsonObject todoState(const SyncHarness& client) {
        return client.storage->state().todoState.value_or(QJsonObject());
    }

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void anAccountWithoutTasksLoadsTheEmptyList() {
        SyncHarness client(standIn, standIn.createAccount());
        QVERIFY(client.restoreConnected());
        await(client.sync->todosSync().awaitQueue());
        QVERIFY(client.storage->state().todosLoaded);
        const QJsonObject state = todoState(client);
        QVERIFY(state.value("todos").toObject().isEmpty());
        QVERIFY(state.value("undoneOrder").toArray().isEmpty());
        QVERIFY(state.value("doneOrder").toArray().isEmpty());
    }

    void sealedTasksLoadSkippingWhatDoesNotOpenAndLaterChangesApplyOnTop() {
        const StandIn::Account account = standIn.createAccount();
        const auto sealer = Encryption::create(account.secretBytes);
        QVERIFY(sealer);
        const auto sealed = [&](const QJsonValue& value) {
            return std::optional(sealer->encryptRaw(value));
        };
        // The index names a task that no longer exists and leaves out "c", which is open.
        const QJsonObject index{{"undoneOrder", QJsonArray{"ghost", "a"}},
                                {"completedOrder", QJsonArray{"b"}}};
        QVERIFY(write(standIn, account,
                      {{"todo.a", sealed(task("a", "Write the parser", false)), -1},
                       {"todo.b", sealed(task("b", "Read the notes", true)), -1},
                       {"todo.bad", encodeBase64(QByteArray(64, 'x')), -1},
                       {"todo.c", sealed(task("c", "Ship it", false)), -1},
                       {"todo.index", sealed(index), -1},
                       {"rooms.x", sealed(QJsonObject{{"id", "x"}}), -1}})
                    .value("success")
                    .toBool());

        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        await(client.sync->todosSync().awaitQueue());
        QJsonObject state = todoState(client);
        QJsonObject todos = state.value("todos").toObject();
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order of
        // loading.
        QCOMPARE(todos.keys(), (QStringList{"a", "b", "c"}));
        QCOMPARE(todos.value("a").toObject().value("title").toString(), QString("Write the parser"));
        // The index lists "ghost" and "a". "ghost" has no task and is dropped, and the open task
        // "c" is added at the end, which gives "a", "c".
        QCOMPARE(state.value("undoneOrder").toArray(), (QJsonArray{"a", "c"}));
        // The stored index calls this list "completedOrder"; the client's state calls it
        // "doneOrder".
        QCOMPARE(state.value("doneOrder").toArray(), (QJsonArray{"b"}));
        const QJsonObject versions = state.value("versions").toObject();
        QCOMPARE(versions.value("todo.bad").toDouble(), 1.0); // skipped, but its version is known
        QCOMPARE(versions.value("todo.index").toDouble(), 1.0);
        QVERIFY(!versions.contains("rooms.x"));

        // Another device adds "d", deletes "a", writes a copy of "c" this account cannot open and reorders.
        const QJsonObject reordered{{"undoneOrder", QJsonArray{"d", "c", "a"}},
                                    {"completedOrder", QJsonArray{"b"}}};
        QVERIFY(write(standIn, account,
                      {{"todo.d", sealed(task("d", "Review", false)), -1},
                       {"todo.a", std::nullopt, 1},
                       {"todo.c", encodeBase64(QByteArray(64, 'y')), 1},
                       {"todo.index", sealed(reordered), 1}})
                    .value("success")
                    .toBool());
        // The arrival of "d" stands for the whole batch: the checks after it do not wait again.
        QTRY_VERIFY_WITH_TIMEOUT(todoState(client).value("todos").toObject().contains("d"), kWaitMs);
        state = todoState(client);
        todos = state.value("todos").toObject();
        QCOMPARE(todos.keys(), (QStringList{"b", "c", "d"}));
        QCOMPARE(todos.value("c").toObject().value("title").toString(), QString("Ship it")); // kept as it was
        // A remote index is taken as it is, even naming a task just deleted.
        QCOMPARE(state.value("undoneOrder").toArray(), (QJsonArray{"d", "c", "a"}));
        // The deletion counts as a version of its own, and it is remembered although the task is
        // gone.
        QCOMPARE(state.value("versions").toObject().value("todo.a").toDouble(), 2.0);
        QCOMPARE(state.value("versions").toObject().value("todo.index").toDouble(), 2.0);
    }

    // Another device renames a task after this client read the list but before its channel was let in, so
    // the rename's update reached no one here: the list is read again once the channel connects.
    void aChangeMadeBeforeTheChannelJoinsIsReadWhenItConnects() {
        const StandIn::Account account = standIn.createAccount();
        const auto sealer = Encryption::create(account.secretBytes);
        QVERIFY(sealer);
        const auto sealed = [&](const QJsonValue& value) {
            return std::optional(sealer->encryptRaw(value));
        };
        QVERIFY(write(standIn, account, {{"todo.a", sealed(task("a", "Call the plumber", false)), -1}})
                    .value("success")
                    .toBool());
        // Gives an empty string if the list, the task or its title is missing, so it can be polled
        // at any moment.
        const auto titleOfA = [](const SyncHarness& client) {
            return todoState(client)
                .value("todos")
                .toObject()
                .value("a")
                .toObject()
                .value("title")
                .toString();
        };

        SyncHarness client(standIn, account);
        // Has to come before the restore, or the channel could join at once. The count only needs
        // to outlast the attempts made until it is set back to 0.
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 1000}});
        // Uses the plain restore, because no connection can come up while handshakes are refused.
        QCOMPARE(client.restore(), QString());
        await(client.sync->todosSync().awaitQueue());
        QCOMPARE(titleOfA(client), QString("Call the plumber"));
        // Confirms that the channel is still out. If it were in, the rename could arrive as an
        // update and the second read would go untested.
        QVERIFY(client.storage->socketStatus() != QString("connected"));

        QVERIFY(write(standIn, account,
                      {{"todo.a", sealed(task("a", "Call the plumber before Friday", false)), 1}})
                    .value("success")
                    .toBool());
        // Lets the client's next attempt through; the test itself does nothing to reconnect.
        client.control("POST", "/refuse-handshakes", QJsonObject{{"count", 0}});
        QTRY_COMPARE_WITH_TIMEOUT(client.storage->socketStatus(), QString("connected"), 2 * kWaitMs);
        // Checked after the connection, so a failure shows whether the channel or the second read
        // is at fault.
        QTRY_COMPARE_WITH_TIMEOUT(titleOfA(client), QString("Call the plumber before Friday"), kWaitMs);
    }
};

QTEST_GUILESS_MAIN(SyncTasksTest)
#include "test_sync_tasks.moc"
