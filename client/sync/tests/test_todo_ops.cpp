/*
 * Checks the task operations from three sides: withTodoOp applies one to the local list,
 * planTodoOp turns one into writes against the server's copies, and toJson, fromJson and keys
 * cover its stored form. The tests build their input afresh from the helpers below, so no state
 * passes from one test to another. Where merging is tested, the server's copies differ from the
 * local task, so a write that took the wrong side shows up in the fields compared.
 */
#include "sync/todo_ops.h"
#include "sync/todo_state.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;
using namespace tandry::tasks;

namespace {

QJsonObject task(const QString& id, const QString& title, bool done = false) {
    return QJsonObject{{"id", id},
                       {"title", title},
                       {"done", done},
                       {"status", "TODO"},
                       {"createdAt", 1.0},
                       {"updatedAt", 1.0},
                       {"linkedSessions", QJsonObject()}};
}

// A list of open "a" and "b" and done "c".
QJsonObject list() {
    QJsonObject state = emptyTodoState();
    // Both orders agree with the flags and name every task once, so whatever differs after an
    // operation was changed by that operation.
    state.insert("todos",
                 QJsonObject{{"a", task("a", "A")}, {"b", task("b", "B")}, {"c", task("c", "C", true)}});
    state.insert("undoneOrder", QJsonArray{"a", "b"});
    state.insert("doneOrder", QJsonArray{"c"});
    return state;
}

// Time 9 differs from the 1 that task() sets, which makes a toggle visible in updatedAt as well.
// Reopening adds no completedAt, and withToggleOf takes a field missing here as one to remove.
QJsonObject toggled(const QJsonObject& task, bool done) {
    QJsonObject fields = task;
    fields.insert("done", done);
    fields.insert("status", done ? "DONE" : "TODO");
    fields.insert("updatedAt", 9.0);
    if (done)
        fields.insert("completedAt", 9.0);
    return fields;
}

ServerCopy copyOf(const QJsonValue& value, qint64 version = 3) {
    return ServerCopy{version, value};
}

} // namespace

Q_DECLARE_METATYPE(tandry::tasks::TodoOp)

class TodoOpsTest : public QObject {
    Q_OBJECT

private slots:
    // A kept change goes back on top of every list the server gives, so it must change nothing more the
    // second time; it survives the store as JSON.
    void aChangeAppliedTwiceIsAppliedOnce_data() {
        QTest::addColumn<TodoOp>("op");
        QTest::newRow("add") << TodoOp::add(task("d", "D"));
        QTest::newRow("title") << TodoOp::title("a", "A, renamed", QStringLiteral("why"), 9);
        QTest::newRow("toggle to done") << TodoOp::toggle("a", toggled(task("a", "A"), true));
        QTest::newRow("toggle back open") << TodoOp::toggle("c", toggled(task("c", "C", true), false));
        QTest::newRow("reorder") << TodoOp::reorder("b", 0, false, std::nullopt, 9);
        // Index 5 is past the end: with "c" alone in the done list it is clamped to 1, giving c,
        // a. The second run takes "a" out first, finds the same one-item list and lands at 1
        // again.
        QTest::newRow("reorder into done") << TodoOp::reorder("a", 5, true, true, 9);
        QTest::newRow("delete") << TodoOp::remove("b");
        QTest::newRow("links") << TodoOp::links("a",
                                                QJsonObject{{"s1", QJsonObject{{"title", "Work on: A"}}}}, 9);
    }

    void aChangeAppliedTwiceIsAppliedOnce() {
        QFETCH(TodoOp, op);
        const QJsonObject once = withTodoOp(list(), op);
        // Without this, an operation that did nothing would pass the next check.
        QVERIFY(once != list());
        QCOMPARE(withTodoOp(once, op), once);
        QCOMPARE(TodoOp::fromJson(op.toJson()), std::optional(op));
    }

    void theLocalChangesLookAsTheScreensExpect() {
        const QJsonObject added = withTodoOp(list(), TodoOp::add(task("d", "D")));
        QCOMPARE(added.value("undoneOrder").toArray(), (QJsonArray{"a", "b", "d"}));
        const QJsonObject done = withTodoOp(list(), TodoOp::toggle("b", toggled(task("b", "B"), true)));
        // A finished task goes to the head, before "c", while the added one above went to the
        // tail.
        QCOMPARE(done.value("doneOrder").toArray(), (QJsonArray{"b", "c"}));
        QCOMPARE(done.value("undoneOrder").toArray(), (QJsonArray{"a"}));
        QCOMPARE(done.value("todos")["b"]["status"].toString(), QStringLiteral("DONE"));
        QCOMPARE(done.value("todos")["b"]["title"].toString(), QStringLiteral("B"));
        const QJsonObject moved = withTodoOp(list(), TodoOp::reorder("b", 0, false, std::nullopt, 9));
        QCOMPARE(moved.value("undoneOrder").toArray(), (QJsonArray{"b", "a"}));
        const QJsonObject gone = withTodoOp(list(), TodoOp::remove("a"));
        QVERIFY(!gone.value("todos").toObject().contains("a"));
        QCOMPARE(gone.value("undoneOrder").toArray(), (QJsonArray{"b"}));
        // Another device removed the task: a kept change to it does not bring it back here.
        for (const TodoOp& op :
             {TodoOp::title("x", "X", std::nullopt, 9), TodoOp::toggle("x", toggled(task("x", "X"), true)),
              TodoOp::reorder("x", 0, false, std::nullopt, 9), TodoOp::links("x", {}, 9)})
            QCOMPARE(withTodoOp(list(), op), list());
        // An add the server already brought stays as the server has it.
        QCOMPARE(withTodoOp(list(), TodoOp::add(task("a", "A from elsewhere"))), list());
    }

    // Written, a change touches only its own fields of the server's copy: another device's other changes
    // stay.
    void aWriteMergesIntoTheServersCopies() {
        // description and priority exist on the server's copy alone; a plan built from the local
        // task would lose them.
        QJsonObject theirs = task("a", "A");
        theirs.insert("description", "theirs");
        theirs.insert("priority", "high");
        // The ids "z" and "y" are unknown to this device and must survive in the index, since the
        // server's orders are the base here and not the local ones.
        const QJsonObject theirIndex{{"undoneOrder", QJsonArray{"z", "a"}},
                                     {"completedOrder", QJsonArray{"y"}}};
        const ServerCopies copies{{todoKey("a"), copyOf(theirs)}, {kTodoIndexKey, copyOf(theirIndex, 7)}};

        TodoWritePlan plan =
            planTodoOp(TodoOp::title("a", "A, renamed", std::nullopt, 9), copies, task("a", "A"));
        QJsonObject written = plan.writes.value(todoKey("a")).value().toObject();
        QCOMPARE(written.value("title").toString(), QStringLiteral("A, renamed"));
        QCOMPARE(written.value("description").toString(), QStringLiteral("theirs"));
        QCOMPARE(written.value("priority").toString(), QStringLiteral("high"));

        plan = planTodoOp(TodoOp::toggle("a", toggled(task("a", "A"), true)), copies, task("a", "A"));
        written = plan.writes.value(todoKey("a")).value().toObject();
        QVERIFY(written.value("done").toBool());
        QCOMPARE(written.value("description").toString(), QStringLiteral("theirs"));
        const QJsonObject index = plan.writes.value(kTodoIndexKey).value().toObject();
        // Taking "a" from z, a leaves z; putting it at the head of y gives a, y.
        QCOMPARE(index.value("undoneOrder").toArray(), (QJsonArray{"z"}));
        QCOMPARE(index.value("completedOrder").toArray(), (QJsonArray{"a", "y"}));

        plan = planTodoOp(
            TodoOp::links("a", QJsonObject{{"s1", QJsonObject{{"title", "mine"}}}}, 9),
            ServerCopies{
                {todoKey("a"), copyOf(QJsonObject{{"title", "A"},
                                                  {"linkedSessions", QJsonObject{{"s2", QJsonObject()}}}})}},
            task("a", "A"));
        // keys() of a JSON object comes sorted, so this proves that both links are there and says
        // nothing of their order.
        QCOMPARE(plan.writes.value(todoKey("a")).value()["linkedSessions"].toObject().keys(),
                 (QStringList{"s1", "s2"}));
    }

    void aWriteTheServerAlreadyHoldsWritesNothing() {
        // The title is already there: taken as the server has it.
        TodoWritePlan plan =
            planTodoOp(TodoOp::title("a", "A", std::nullopt, 9),
                       ServerCopies{{todoKey("a"), copyOf(task("a", "A"), 4)}}, task("a", "A"));
        QVERIFY(plan.writes.isEmpty());
        // Adopting hands back the server's copy with its version, 4, in place of a write.
        QCOMPARE(plan.adopt.value(todoKey("a")).version, 4);
        // An add whose earlier attempt got through without its answer: the server's task and index stand.
        plan = planTodoOp(TodoOp::add(task("a", "A")),
                          ServerCopies{{todoKey("a"), copyOf(task("a", "A"), 2)}}, {});
        QVERIFY(plan.writes.isEmpty());
        // A task gone from the server and from here: a kept change to it writes nothing.
        for (const TodoOp& op :
             {TodoOp::toggle("x", toggled(task("x", "X"), true)), TodoOp::reorder("x", 0, true, true, 9),
              TodoOp::links("x", {}, 9), TodoOp::title("x", "X", std::nullopt, 9)})
            QVERIFY(planTodoOp(op, ServerCopies{}, {}).writes.isEmpty());
        // One the server lacks but this device shows is written whole, as new.
        plan = planTodoOp(TodoOp::title("a", "A, renamed", std::nullopt, 9), ServerCopies{},
                          task("a", "A, renamed"));
        QCOMPARE(plan.writes.value(todoKey("a")).value()["title"].toString(), QStringLiteral("A, renamed"));
    }

    void aStoredChangeThatDoesNotReadIsRefused() {
        // In turn: no object at all, a kind without a known name, a missing id, data that is no
        // object, and an array, which reads as an empty object and so has no id.
        for (const QJsonValue& value :
             {QJsonValue(), QJsonValue(QJsonObject{{"kind", "shout"}, {"id", "a"}, {"data", QJsonObject()}}),
              QJsonValue(QJsonObject{{"kind", "add"}, {"data", QJsonObject()}}),
              QJsonValue(QJsonObject{{"kind", "add"}, {"id", "a"}, {"data", "x"}}),
              QJsonValue(QJsonArray{1})})
            QCOMPARE(TodoOp::fromJson(value), std::nullopt);
        // With no `done` value the task itself is untouched, so its key is left out; with one, the
        // task's key comes before the index's, and the comparison depends on that order.
        QCOMPARE(TodoOp::reorder("a", 0, false, std::nullopt, 9).keys(), QStringList{kTodoIndexKey});
        QCOMPARE(TodoOp::reorder("a", 0, true, true, 9).keys(), (QStringList{todoKey("a"), kTodoIndexKey}));
        QCOMPARE(TodoOp::title("a", "A", std::nullopt, 9).keys(), QStringList{todoKey("a")});
    }
};

QTEST_GUILESS_MAIN(TodoOpsTest)
#include "test_todo_ops.moc"
