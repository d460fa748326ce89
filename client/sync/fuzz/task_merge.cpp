// The task list's merge over the server's copies, from any kept change and any copies another device (or a
// damaged record) may have left: never a crash; the load keeps only tasks it holds and places every one; a
// change writes only its own keys, keeps what another device wrote to other tasks and fields, survives the
// store as JSON, and, written once, has nothing left to write the second time (as it has nothing left to
// change on the list it was shown on).
//
// Input, one part a line: the kept change (JSON), the server's copy of its task, the server's index and the
// task as this device holds it. A copy's line is empty when the key does not exist and anything that is not
// JSON when its value does not open.
#include "encryption/json.h"
#include "fuzz_support.h"
#include "sync/todo_changes.h"
#include "sync/todo_ops.h"
#include "sync/todo_state.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace tandry;
using namespace tandry::tasks;
using tandry::fuzz::check;

namespace {

std::optional<QJsonValue> opened(QStringView text) {
    return parseJson(text.toUtf8());
}

ServerCopy copyOf(const QByteArray& line, qint64 version) {
    if (line.isEmpty())
        return ServerCopy{};
    return ServerCopy{version, parseJson(line)};
}

// The list as loaded: orders of tasks it holds, every task placed.
void checkLoaded(const QJsonObject& state, const QList<KvEntry>& items) {
    const QJsonObject todos = state.value("todos").toObject();
    QSet<QString> placed;
    for (const char* order : {"undoneOrder", "doneOrder"}) {
        for (const QJsonValue& id : state.value(order).toArray()) {
            check(id.isString() && todos.contains(id.toString()));
            placed.insert(id.toString());
        }
    }
    check(placed.size() == todos.size());
    for (const KvEntry& item : items)
        check(state.value("versions").toObject().value(item.key) == QJsonValue(double(item.version)));
}

// The fields of a task each kind of change sets; the merge leaves every other field as the server has it.
QStringList fieldsOf(TodoOp::Kind kind) {
    switch (kind) {
    case TodoOp::Kind::Title:
        return {"title", "description", "updatedAt"};
    case TodoOp::Kind::Toggle:
        return {"done", "status", "updatedAt", "completedAt", "cancelledAt"};
    case TodoOp::Kind::Reorder:
        return {"done", "updatedAt"};
    case TodoOp::Kind::Links:
        return {"linkedSessions", "updatedAt"};
    case TodoOp::Kind::Add:
    case TodoOp::Kind::Delete:
        break;
    }
    return {};
}

void checkPlan(const TodoOp& op, const ServerCopies& copies, const TodoWritePlan& plan) {
    const QStringList keys = op.keys();
    const QString taskKey = todoKey(op.id);
    for (auto it = plan.writes.begin(); it != plan.writes.end(); ++it)
        check(keys.contains(it.key()) && !plan.adopt.contains(it.key()));
    for (auto it = plan.adopt.begin(); it != plan.adopt.end(); ++it)
        check(keys.contains(it.key()));

    if (plan.writes.contains(kTodoIndexKey)) {
        const std::optional<QJsonValue> written = plan.writes.value(kTodoIndexKey);
        check(written && written->isObject());
        const TodoIndex index = TodoIndex::fromStored(*written);
        const TodoIndex server =
            TodoIndex::fromStored(copies.value(kTodoIndexKey).value.value_or(QJsonValue()));
        // Another device's tasks stay where they were.
        check(withoutId(index.undone, op.id) == withoutId(server.undone, op.id));
        check(withoutId(index.done, op.id) == withoutId(server.done, op.id));
        const auto count = [&op](const QJsonArray& order) {
            return std::count(order.begin(), order.end(), QJsonValue(op.id));
        };
        switch (op.kind) {
        case TodoOp::Kind::Delete:
            check(count(index.undone) == 0 && count(index.done) == 0);
            break;
        case TodoOp::Kind::Add:
            check(count(index.undone) >= 1 && count(index.done) == 0);
            break;
        case TodoOp::Kind::Toggle: {
            const bool done = op.data.value("fields").toObject().value("done").toBool();
            check(count(index.undone) == (done ? 0 : 1) && count(index.done) == (done ? 1 : 0));
            check(done ? index.done.first() == QJsonValue(op.id) : index.undone.last() == QJsonValue(op.id));
            break;
        }
        case TodoOp::Kind::Reorder: {
            const bool intoDone = op.data.value("list").toString() == u"done";
            check(count(index.undone) == (intoDone ? 0 : 1) && count(index.done) == (intoDone ? 1 : 0));
            break;
        }
        case TodoOp::Kind::Title:
        case TodoOp::Kind::Links:
            check(false); // these never touch the index
        }
    }

    const ServerCopy server = copies.value(taskKey);
    if (plan.writes.contains(taskKey) && plan.writes.value(taskKey) && server.value &&
        server.value->isObject() && op.kind != TodoOp::Kind::Add) {
        const QJsonObject before = server.value->toObject();
        const QJsonObject after = plan.writes.value(taskKey)->toObject();
        const QStringList changed = fieldsOf(op.kind);
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!changed.contains(it.key()))
                check(after.value(it.key()) == it.value());
        }
    }
}

// The server's copies once the plan is written.
ServerCopies written(ServerCopies copies, const TodoWritePlan& plan) {
    for (auto it = plan.writes.begin(); it != plan.writes.end(); ++it) {
        if (it.value())
            copies.insert(it.key(), ServerCopy{copies.value(it.key()).version + 2, *it.value()});
        else
            copies.insert(it.key(), ServerCopy{});
    }
    return copies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    const std::optional<TodoOp> op = TodoOp::fromJson(parseJson(lines.value(0)).value_or(QJsonValue()));
    const QString id = op ? op->id : QStringLiteral("t");
    if (id == kTodoIndexKey.mid(5))
        return 0; // a task id is a UUID: never the index's own key

    // The list as the server's copies load.
    QList<KvEntry> items;
    if (!lines.value(1).isEmpty())
        items.append(KvEntry{todoKey(id), QString::fromUtf8(lines.value(1)), 4});
    if (!lines.value(2).isEmpty())
        items.append(KvEntry{kTodoIndexKey, QString::fromUtf8(lines.value(2)), 6});
    const QJsonObject loaded = todoStateFromEntries(items, opened);
    checkLoaded(loaded, items);
    if (!op)
        return 0;

    // The change survives the store.
    check(TodoOp::fromJson(op->toJson()) == *op);

    // Shown on the list, a second time it changes nothing more.
    const QJsonObject shown = withTodoOp(loaded, *op);
    check(withTodoOp(shown, *op) == shown);

    // The task as this device shows it once the change is on it.
    QJsonObject here = emptyTodoState();
    const std::optional<QJsonValue> local = parseJson(lines.value(3));
    if (local && local->isObject())
        here = withTodoOrders(QJsonObject{{"todos", QJsonObject{{id, *local}}}}, {}, {});
    const QJsonObject localTask = withTodoOp(here, *op).value("todos").toObject().value(id).toObject();

    ServerCopies copies;
    copies.insert(todoKey(id), copyOf(lines.value(1), 4));
    copies.insert(kTodoIndexKey, copyOf(lines.value(2), 6));
    const TodoWritePlan plan = planTodoOp(*op, copies, localTask);
    checkPlan(*op, copies, plan);

    // Written once, the change has nothing left to write.
    const ServerCopies after = written(copies, plan);
    const TodoWritePlan again = planTodoOp(*op, after, localTask);
    for (auto it = again.writes.begin(); it != again.writes.end(); ++it)
        check(it.value() == after.value(it.key()).value);
    return 0;
}
