// The task screens' models over a real engine: the list follows one change with one row step (never a
// reset), and what was typed into a task or a new task is still there after the program restarts.
#include "store/key_value_store.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync_harness.h"
#include "tasks/new_task_model.h"
#include "tasks/task_list.h"
#include "tasks/tasks_model.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;
using namespace tandry::testing;
using tandry::tasks::NewTodo;
using tandry::tasks::TaskList;

namespace {

constexpr int kWait = 20000;

QString titleOf(const SyncHarness& client, const QString& id) {
    return client.storage->state()
        .todoState.value_or(QJsonObject())
        .value("todos")
        .toObject()
        .value(id)
        .toObject()
        .value("title")
        .toString();
}

// The program closed and opened again: its documents read anew, the drafts among them.
void restartProgram(SyncHarness& client) {
    client.keyValues->flush();
    setTypedDraftStore(nullptr);
    client.restart();
    setTypedDraftStore(client.keyValues.get());
}

} // namespace

class TasksModelsTest : public QObject {
    Q_OBJECT

    StandIn standIn;

private slots:
    void initTestCase() {
        if (!standIn.available())
            QFAIL(qPrintable(standIn.missingReason()));
    }

    void cleanup() { setTypedDraftStore(nullptr); }

    // Adding, ticking off and moving one task are each one insert, remove or move of one row.
    void oneChangeIsOneRowStep() {
        SyncHarness client(standIn, standIn.createAccount());
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        TaskList list(*client.sync);
        QStringList ids;
        for (const char* title : {"one", "two", "three"})
            ids.append(await(list.addTodo(NewTodo::titled(QString::fromUtf8(title)))));

        TasksModel model;
        model.setSync(client.sync.get());
        QCOMPARE(model.rowCount(), 3);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        await(list.addTodo(NewTodo::titled("four")));
        QCOMPARE(inserted.size(), 1);
        await(list.toggleTodo(ids[1]));
        QCOMPARE(removed.size(), 1);
        await(list.reorderTodos(ids[0], 2, "undone"));
        QCOMPARE(moved.size(), 1);
        await(list.updateTodoTitle(ids[2], "three, renamed"));
        QVERIFY(changed.size() >= 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(model.data(model.index(0), TasksModel::TitleRole).toString(),
                 QStringLiteral("three, renamed"));
    }

    // A title typed into a task and not yet saved when the program closed is saved after the restart; the
    // new task typed but not added is back in its screen.
    void typedEditsSurviveARestart() {
        SyncHarness client(standIn, standIn.createAccount());
        setTypedDraftStore(client.keyValues.get());
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        const QString id = await(TaskList(*client.sync).addTodo(NewTodo::titled("Call the plumber")));
        {
            TasksModel model;
            model.setSync(client.sync.get());
            model.keepEdit(id, "title", "Call the plumber before Friday");
            model.keepEdit(id, "description", "Ask about the boiler");
            NewTaskModel newTask;
            newTask.setSync(client.sync.get());
            newTask.setTitle("Buy light bulbs");
        }
        restartProgram(client);
        QVERIFY(client.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(client.storage->state().todosLoaded, kWait);
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber"));

        TasksModel model;
        model.setSync(client.sync.get());
        QCOMPARE(titleOf(client, id), QStringLiteral("Call the plumber before Friday"));
        QCOMPARE(model.detail(id).value("description").toString(), QStringLiteral("Ask about the boiler"));
        QVERIFY(model.keptEdit(id).isEmpty());
        NewTaskModel newTask;
        newTask.setSync(client.sync.get());
        QCOMPARE(newTask.title(), QStringLiteral("Buy light bulbs"));

        // And the server has it: a second device sees the saved title.
        SyncHarness other(standIn, client.account);
        QVERIFY(other.restoreConnected());
        QTRY_COMPARE_WITH_TIMEOUT(titleOf(other, id), QStringLiteral("Call the plumber before Friday"),
                                  kWait);
        // The add's write reaches the server before the test ends, so that nothing is left waiting on it.
        const auto storedTasks = [&client] {
            return client.control("GET", "/state").toObject().value("kv").toObject().size();
        };
        const auto before = storedTasks();
        QCOMPARE(newTask.add(), true);
        QVERIFY(!typedDraft(client.sync->anonID(), "new-task"));
        QTRY_VERIFY_WITH_TIMEOUT(storedTasks() > before, kWait);
        QTest::qWait(100); // and the server's answer reaches the client's loop
    }
};

QTEST_MAIN(TasksModelsTest)
#include "test_tasks_models.moc"
