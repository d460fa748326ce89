// Two devices of one account change the task list at the same time through the stand-in server: every change
// of each reaches the server and both stores, conflicts included; more than a page of tasks loads whole.
#include "connection/kv_client.h"
#include "connection/rest_client.h"
#include "encryption/encryption.h"
#include "sync/task_writer.h"
#include "sync_harness.h"
#include "tasks/task_list.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>
#include <functional>
#include <vector>

using namespace tandry;
using namespace tandry::testing;
using tandry::tasks::NewTodo;
using tandry::tasks::TaskList;

namespace {

// Upper limit in milliseconds for a polled check. A check ends as soon as its condition holds, so
// the full time is spent just on a failure.
constexpr int kWait = 20000;

// An empty object before anything is loaded lets the polled checks below read "no tasks yet"
// instead of opening an empty optional.
QJsonObject todoState(const SyncHarness& client) {
    return client.storage->state().todoState.value_or(QJsonObject());
}

QJsonObject todos(const SyncHarness& client) {
    return todoState(client).value("todos").toObject();
}

QString descriptionOf(const SyncHarness& client, const QString& id) {
    return todos(client).value(id).toObject().value("description").toString();
}

QString titleOf(const SyncHarness& client, const QString& id) {
    return todos(client).value(id).toObject().value("title").toString();
}

// The device's state names its lists "undoneOrder" and "doneOrder"; the server's index calls the
// second one "completedOrder".
QStringList order(const SyncHarness& client, const char* list) {
    QStringList ids;
    for (const auto& value : todoState(client).value(list).toArray())
        ids.append(value.toString());
    return ids;
}

// Runs every task to its end together, so that their reads and writes interleave.
void awaitAll(std::vector<QCoro::Task<>>& running) {
    // The tasks already run when they are put in the vector, since a QCoro task starts when its
    // coroutine is called. Awaiting them in turn therefore collects the ends and does not put the
    // work in sequence.
    for (auto& task : running)
        await(std::move(task));
    // What is left are moved-from handles, which must not be awaited again.
    running.clear();
}

} // namespace

class TaskListTest : public QObject {
    Q_OBJECT

    StandIn standIn;

    // A client outside any SyncHarness, so what the tests read or write through it goes past the
    // devices' own stores and pending writes.
    RestClient rest() {
        return RestClient(RestClient::Dependencies{standIn.network(), [this] { return standIn.url(); },
                                                   nullptr, Backoff{}});
    }

    // What the server holds, opened: the index and every task.
    QJsonObject serverList(const StandIn::Account& account) {
        const auto sealer = Encryption::create(account.secretBytes);
        const RestClient client = rest();
        // The limit of 1000 entries is ample for the few tasks of the tests that call this. The
        // test with 1100 tasks looks at the device's store instead.
        const QList<KvEntry> entries = await(kvList(client, AuthCredentials{account.token, account.secret},
                                                    KvListOptions{QStringLiteral("todo."), 1000}));
        QJsonObject list;
        // An entry that cannot be opened becomes null, which reads as an empty object later, so a
        // check of its fields fails rather than the key seeming absent.
        for (const KvEntry& entry : entries)
            list.insert(entry.key, sealer->decryptRaw(entry.value).value_or(QJsonValue()));
        return list;
    }

    // Gives -1 for a key the server does not have, the same number the mutations below send for a
    // key that is to be created.
    double versionOf(const StandIn::Account& account, const QString& key) {
        const RestClient client = rest();
        const auto entry = await(kvGet(client, AuthCredentials{account.token, account.secret}, key));
        return entry ? double(entry->version) : -1;
    }

    // Another device's write of the task list, straight to the server (not through the bulk read that the
    // tests hold): `change` edits the opened tasks and index, written back with the versions read.
    void writeElsewhere(const StandIn::Account& account,
                        const std::function<void(QJsonObject& tasks, QJsonObject& index)>& change) {
        const auto sealer = Encryption::create(account.secretBytes);
        const RestClient client = rest();
        const AuthCredentials credentials{account.token, account.secret};
        const QList<KvEntry> entries =
            await(kvList(client, credentials, KvListOptions{QStringLiteral("todo."), 1000}));
        QJsonObject tasks;
        QJsonObject index;
        QHash<QString, qint64> versions;
        for (const KvEntry& entry : entries) {
            versions.insert(entry.key, entry.version);
            const QJsonObject opened = sealer->decryptRaw(entry.value).value_or(QJsonValue()).toObject();
            if (entry.key == u"todo.index")
                index = opened;
            else
                tasks.insert(entry.key.mid(5), opened);
        }
        // These copies are what the edited objects are compared with, so they have to be taken
        // before `change` runs.
        const QJsonObject tasksBefore = tasks;
        const QJsonObject indexBefore = index;
        change(tasks, index);
        QList<KvMutation> mutations;
        // Entries left as they were are not sent, so their versions on the server stay put. The
        // loop walks the tasks that remain after `change`, so taking a task out there sends no
        // deletion.
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            if (tasksBefore.value(it.key()) != it.value())
                mutations.append(KvMutation{"todo." + it.key(), sealer->encryptRaw(it.value()),
                                            versions.value("todo." + it.key(), -1)});
        }
        if (index != indexBefore)
            mutations.append(
                KvMutation{"todo.index", sealer->encryptRaw(index), versions.value("todo.index", -1)});
        QVERIFY(await(kvMutate(client, credentials, mutations)).value("success").toBool());
    }

private slots:
    // A failure here makes Qt Test skip the test functions, so a missing server is reported once
    // with its reason and not as a timeout in every test.
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void twoDevicesChangingAtOnceLoseNothing() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness first(standIn, account);
        SyncHarness second(standIn, account);
        QVERIFY(first.restoreConnected());
        QVERIFY(second.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(first.storage->state().todosLoaded && second.storage->state().todosLoaded,
                                 kWait);
        TaskList one(*first.sync);
        TaskList two(*second.sync);

        // The first index is created by whichever add lands first; the other merges into it.
        QStringList firstIds;
        QStringList secondIds;
        for (int i = 0; i < 4; ++i) {
            // Awaited one by one because the ids are needed for the changes below; the real
            // overlap starts after both devices have all the tasks.
            firstIds.append(await(one.addTodo(NewTodo::titled(QStringLiteral("first %1").arg(i)))));
            secondIds.append(await(two.addTodo(NewTodo::titled(QStringLiteral("second %1").arg(i)))));
        }
        // Both devices must show 4 + 4 = 8 tasks before the race, so that it starts from a list
        // they agree on.
        QTRY_COMPARE_WITH_TIMEOUT(todos(first).size(), 8, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(todos(second).size(), 8, kWait);

        // Both toggle, rename and reorder their own tasks at the same moment: every write reads the index,
        // so the two devices keep writing over each other's reads.
        std::vector<QCoro::Task<>> running;
        // Nothing is awaited between these calls, so each device has several changes under way at
        // once, and all eight touch the shared index or a task listed in it.
        running.push_back(one.toggleTodo(firstIds[0]));
        running.push_back(two.toggleTodo(secondIds[0]));
        running.push_back(one.updateTodoTitle(firstIds[1], QStringLiteral("first renamed")));
        running.push_back(two.toggleTodo(secondIds[1]));
        running.push_back(one.toggleTodo(firstIds[2]));
        running.push_back(two.reorderTodos(secondIds[3], 0, QStringLiteral("undone")));
        running.push_back(one.deleteTodo(firstIds[3]));
        running.push_back(
            two.updateTodoTitle(secondIds[2], QStringLiteral("second renamed"), QStringLiteral("why")));
        awaitAll(running);

        // The server holds every change of both.
        const QJsonObject server = serverList(account);
        // Looks into the one snapshot taken above, without another request. A missing task gives
        // an empty object, whose "done" reads as false and whose title is empty.
        const auto task = [&](const QString& id) {
            return server.value("todo." + id).toObject();
        };
        QVERIFY(task(firstIds[0]).value("done").toBool());
        QVERIFY(task(secondIds[0]).value("done").toBool());
        QVERIFY(task(secondIds[1]).value("done").toBool());
        QVERIFY(task(firstIds[2]).value("done").toBool());
        QCOMPARE(task(firstIds[1]).value("title").toString(), QStringLiteral("first renamed"));
        QCOMPARE(task(secondIds[2]).value("title").toString(), QStringLiteral("second renamed"));
        QCOMPARE(task(secondIds[2]).value("description").toString(), QStringLiteral("why"));
        // A deletion must take the task's own entry away, not just its place in the index; the
        // index is checked further down.
        QVERIFY(!server.contains("todo." + firstIds[3]));
        const QJsonObject index = server.value("todo.index").toObject();
        const QJsonArray done = index.value("completedOrder").toArray();
        for (const QString& id : {firstIds[0], secondIds[0], secondIds[1], firstIds[2]})
            QVERIFY2(done.contains(id), qPrintable(id));
        const QJsonArray undone = index.value("undoneOrder").toArray();
        // Moving secondIds[3] to slot 0 must survive the index writes of the other device. Of the
        // eight tasks four are done and one is deleted, which leaves three here.
        QCOMPARE(undone.first().toString(), secondIds[3]);
        QCOMPARE(undone.size(), 3); // firstIds[1], secondIds[2], secondIds[3]
        QVERIFY(!undone.contains(firstIds[3]) && !done.contains(firstIds[3]));

        // And both devices show the same list.
        for (const SyncHarness* client : {&first, &second}) {
            // The devices are polled, unlike the server above, because each learns of the other's
            // last writes a little later.
            QTRY_COMPARE_WITH_TIMEOUT(order(*client, "undoneOrder").size(), 3, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(order(*client, "undoneOrder").first(), secondIds[3], kWait);
            QTRY_COMPARE_WITH_TIMEOUT(order(*client, "doneOrder").size(), 4, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!todos(*client).contains(firstIds[3]), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(todos(*client).value(firstIds[1]).toObject().value("title").toString(),
                                      QStringLiteral("first renamed"), kWait);
        }
    }

    // Changes the server cannot take (its key-value calls held, as when offline) stay on screen, are kept
    // across a restart and reach the server once it answers again (the held calls then fail with a server
    // error, and are tried again), merged onto what another device wrote meanwhile rather than over it.
    void changesTheServerCannotTakeAreKeptAndWrittenLater() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        // The temporary TaskList lives until the end of the full expression, so it outlasts the
        // await. Both tasks are written before the hold begins, so that the server has them for
        // the other device to edit.
        const QString id =
            await(TaskList(*client.sync).addTodo(NewTodo::titled(QStringLiteral("Call the plumber"))));
        const QString other =
            await(TaskList(*client.sync).addTodo(NewTodo::titled(QStringLiteral("Buy bulbs"))));

        // Holds just the paths with this prefix. The other key-value calls still work, which is
        // how writeElsewhere and serverList reach the server meanwhile.
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/kv/bulk"}}});
        {
            // Neither change is awaited, since it could not finish while its calls are held. The
            // list goes out of scope with both still pending, so the checks below also show that
            // they do not depend on it.
            TaskList list(*client.sync);
            list.updateTodoTitle(id, QStringLiteral("Call the plumber before Friday"));
            list.toggleTodo(other);
        }
        // Compared without polling: the change must be in the device's store by the time the call
        // returns.
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber before Friday"));
        QVERIFY(order(client, "doneOrder").contains(other));

        // Meanwhile another device describes the same task and adds one of its own.
        const QString theirs = QStringLiteral("theirs-1");
        // The server still has the title "Call the plumber" at this point. Adding a description to
        // that copy gives the task one change from each side, so the end result has to combine
        // both.
        writeElsewhere(account, [&](QJsonObject& tasks, QJsonObject& index) {
            QJsonObject task = tasks.value(id).toObject();
            task.insert("description", "Ask about the boiler");
            tasks.insert(id, task);
            tasks.insert(theirs, QJsonObject{{"id", theirs},
                                             {"title", "Water the plants"},
                                             {"done", false},
                                             {"linkedSessions", QJsonObject()}});
            // The new task is added to the order as well as to the tasks, and both entries go out
            // in the same mutation call.
            QJsonArray undone = index.value("undoneOrder").toArray();
            undone.append(theirs);
            index.insert("undoneOrder", undone);
        });
        // Waiting for the description proves that the server's copy has arrived. The title check
        // after it then shows that the older title in that copy did not replace the one waiting to
        // be written.
        QTRY_COMPARE_WITH_TIMEOUT(descriptionOf(client, id), QStringLiteral("Ask about the boiler"), kWait);
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber before Friday"));
        QVERIFY(order(client, "doneOrder").contains(other));

        // The program closes while the server still cannot take them, and opens again.
        client.restart();
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        // The list has just been loaded from a server that knows neither change, so these values
        // must come from the changes kept on the device, laid over what was loaded.
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber before Friday"));
        QCOMPARE(descriptionOf(client, id), QStringLiteral("Ask about the boiler"));
        QVERIFY(order(client, "doneOrder").contains(other));
        QVERIFY(client.sync->isTaskUnsaved(id));    // UNSAVED-CHECK
        QVERIFY(client.sync->isTaskUnsaved(other)); // UNSAVED-CHECK
        // A change made now waits behind them: it is kept at once.
        await(TaskList(*client.sync).updateTodoTitle(other, QStringLiteral("Buy LED bulbs")));
        QCOMPARE(titleOf(client, other), QStringLiteral("Buy LED bulbs"));
        const QStringList kept = client.taskOutbox->keys();            // UNSAVED-CHECK
        // One entry for each waiting change: the rename of the first task, and the toggle and the
        // rename of the second.
        QCOMPARE(kept.size(), 3);                                      // UNSAVED-CHECK
        // "Friday" occurs in the first task's new title, so finding it in an entry would mean that
        // titles are kept as readable text.
        for (const QString& key : kept)                                // UNSAVED-CHECK
            QVERIFY(!client.taskOutbox->get(key)->contains("Friday")); // UNSAVED-CHECK

        // An empty list of prefixes ends the hold.
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
        // The polling macro evaluates its expression again on each try, so every round fetches and
        // opens the server's list anew.
        QTRY_COMPARE_WITH_TIMEOUT(
            serverList(account).value("todo." + id).toObject().value("title").toString(),
            QStringLiteral("Call the plumber before Friday"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverList(account).value("todo." + other).toObject().value("title").toString(),
            QStringLiteral("Buy LED bulbs"), kWait);
        // Checked without waiting: the toggle was made before the rename that has just been seen,
        // and later changes wait behind earlier ones.
        QVERIFY(serverList(account).value("todo." + other).toObject().value("done").toBool());
        const QJsonObject server = serverList(account);
        QCOMPARE(server.value("todo." + id).toObject().value("description").toString(),
                 QStringLiteral("Ask about the boiler"));
        const QJsonObject index = server.value("todo.index").toObject();
        // The index must hold both sides' work: the other device's new task is still listed, the
        // renamed one is still open, and the toggled one heads the completed tasks.
        QVERIFY(index.value("undoneOrder").toArray().contains(theirs));
        QVERIFY(index.value("undoneOrder").toArray().contains(id));
        QCOMPARE(index.value("completedOrder").toArray().first().toString(), other);
        // Polled separately, because the server can hold a change slightly before the device has
        // handled the answer and cleared its mark.
        QTRY_VERIFY_WITH_TIMEOUT(!client.sync->isTaskUnsaved(id) && !client.sync->isTaskUnsaved(other),
                                 kWait);               // UNSAVED-CHECK
        QCOMPARE(client.taskOutbox->keys().size(), 0); // UNSAVED-CHECK

        // Once written it is kept no more: the next start writes nothing.
        const double version = versionOf(account, "todo." + id);
        client.restart();
        QVERIFY(client.restoreConnected());
        // Lets the start-up work finish, then leaves a little more time in which a repeated write
        // would show. An unchanged version means that none was made.
        await(client.sync->awaitIdle());
        QTest::qWait(300);
        QCOMPARE(versionOf(account, "todo." + id), version);
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber before Friday"));
    }

    // A write that fails while the program runs (a server error) shows the task as not saved until a later
    // attempt gets it through.
    void aFailedWriteShowsUntilItGoes() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        TaskList list(*client.sync);
        const QString id = await(list.addTodo(NewTodo::titled(QStringLiteral("Renew the passport"))));
        QVERIFY(!client.sync->isTaskUnsaved(id));
        QList<bool> shown;
        // The unsaved state may last too briefly for polling to catch, so its value is recorded at
        // every signal and judged at the end.
        QObject::connect(client.sync.get(), &Sync::taskWritesChanged,
                         [&] { shown.append(client.sync->isTaskUnsaved(id)); });

        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/kv/bulk"}}});
        // Not awaited: the call is held, and waiting for it here would stop the test before it can
        // release the hold.
        list.toggleTodo(id);
        // Gives the write time to reach the server and be held. A first attempt without an answer
        // is not yet a failure, so the task must not be marked.
        QTest::qWait(200);
        QVERIFY(!client.sync->isTaskUnsaved(id)); // still trying
        // The held call is answered with a server error; the next attempt goes through.
        client.control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
        QTRY_VERIFY_WITH_TIMEOUT(serverList(account).value("todo." + id).toObject().value("done").toBool(),
                                 kWait);
        // The server can show the change before the writer has finished with it, so the writer is
        // awaited before the mark and the recorded values are checked.
        await(client.sync->taskWriter().awaitWritten());
        QVERIFY(!client.sync->isTaskUnsaved(id));
        // The failed attempt must have been shown at some point, and the last value recorded must
        // be false, or the screen would stay on "unsaved".
        QVERIFY(shown.contains(true));
        QCOMPARE(shown.last(), false);
        QVERIFY(order(client, "doneOrder").contains(id));
    }

    void aTitleTheServerAlreadyHoldsIsAdoptedWithoutWriting() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness client(standIn, account);
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        TaskList list(*client.sync);
        const QString id = await(list.addTodo(NewTodo::titled(QStringLiteral("Same"))));
        // Taken after the awaited add, so it is the version of the stored task. A needless write
        // would raise it, which makes equality the proof that nothing was sent.
        const double version = todoState(client).value("versions").toObject().value("todo." + id).toDouble();
        await(list.updateTodoTitle(id, QStringLiteral("Same")));
        QCOMPARE(todoState(client).value("versions").toObject().value("todo." + id).toDouble(), version);
        QCOMPARE(serverList(account).value("todo." + id).toObject().value("title").toString(),
                 QStringLiteral("Same"));
    }

    void moreThanAPageOfTasksLoadsWhole() {
        const StandIn::Account account = standIn.createAccount();
        // The tasks are sealed with the account's secret, as a device would do it, so that the
        // device started below can open them.
        const auto sealer = Encryption::create(account.secretBytes);
        const RestClient client = rest();
        const AuthCredentials credentials{account.token, account.secret};
        QStringList ids;
        // 11 batches of 100 make 1100 tasks, above the 1000 entries that the list calls in this
        // file ask for.
        for (int batch = 0; batch < 11; ++batch) {
            QList<KvMutation> mutations;
            for (int i = 0; i < 100; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                ids.append(id);
                mutations.append(KvMutation{
                    "todo." + id,
                    sealer->encryptRaw(QJsonObject{
                        {"id", id}, {"title", id}, {"done", false}, {"linkedSessions", QJsonObject()}}),
                    -1});
            }
            QVERIFY(await(kvMutate(client, credentials, mutations)).value("success").toBool());
        }
        // Started after the tasks are on the server, so they have to come through its first load
        // and not one by one as updates.
        SyncHarness device(standIn, account);
        QVERIFY(device.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(device.storage->state().todosLoaded, kWait);
        QCOMPARE(todos(device).size(), 1100);
        // With no index to list them, all the tasks must still appear among the open ones, or they
        // would be loaded but not shown.
        QCOMPARE(order(device, "undoneOrder").size(), 1100);
    }

    void aSessionLinkMergesWithLinksFromAnotherDevice() {
        const StandIn::Account account = standIn.createAccount();
        SyncHarness first(standIn, account);
        SyncHarness second(standIn, account);
        QVERIFY(first.restoreConnected());
        QVERIFY(second.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(first.storage->state().todosLoaded && second.storage->state().todosLoaded,
                                 kWait);
        TaskList one(*first.sync);
        TaskList two(*second.sync);
        const QString id = await(one.addTodo(NewTodo::titled(QStringLiteral("Linked"))));
        // The second device has to know the task before it can link a session to it.
        QTRY_VERIFY_WITH_TIMEOUT(todos(second).contains(id), kWait);
        std::vector<QCoro::Task<>> running;
        // Both links go into the same "linkedSessions" object of the same entry, so a device that
        // wrote back its own reading unmerged would erase the other's link.
        running.push_back(one.linkTaskToSession(id, QStringLiteral("s1"), QStringLiteral("Work on: Linked")));
        running.push_back(two.linkTaskToSession(id, QStringLiteral("s2"), QStringLiteral("Clarify: Linked")));
        awaitAll(running);
        const QJsonObject links =
            serverList(account).value("todo." + id).toObject().value("linkedSessions").toObject();
        // QJsonObject returns its keys sorted, so the comparison holds whichever device's write
        // landed first.
        QCOMPARE(links.keys(), (QStringList{"s1", "s2"}));
        // Polled because the first device learns of "s2" from the server, while "s1" is its own.
        QTRY_COMPARE_WITH_TIMEOUT(one.getSessionsForTask(id).size(), 2, kWait);
        QCOMPARE(one.getSessionsForTask("unknown").size(), 0);
    }
};

// Runs on a QCoreApplication: the network calls and awaits need an event loop, but no display.
QTEST_GUILESS_MAIN(TaskListTest)
#include "test_task_list.moc"
