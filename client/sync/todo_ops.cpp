#include "sync/todo_ops.h"

#include "sync/todo_changes.h"

#include <QJsonArray>
#include <QSet>

namespace tandry::tasks {

const QString kTodoIndexKey = QStringLiteral("todo.index");

QString todoKey(const QString& id) {
    return QStringLiteral("todo.") + id;
}

namespace {

const char* const kKindNames[] = {"add", "title", "toggle", "reorder", "delete", "links"};

TodoOp made(TodoOp::Kind kind, const QString& id, QJsonObject data) {
    TodoOp op;
    op.kind = kind;
    op.id = id;
    op.data = std::move(data);
    return op;
}

// The local state names its completed list doneOrder, while the stored index says completedOrder;
// reading one with the other's function would lose that list.
TodoIndex indexOf(const QJsonObject& state) {
    return TodoIndex{state.value("undoneOrder").toArray(), state.value("doneOrder").toArray()};
}

TodoIndex serverIndex(const ServerCopies& copies) {
    // Without a value for the index both orders start empty, and the write then holds just what
    // the operation puts in.
    return TodoIndex::fromStored(copies.value(kTodoIndexKey).value.value_or(QJsonValue()));
}

// The server's copy of the task, else this device's; empty when neither holds it.
QJsonObject serverOrLocal(const ServerCopy& copy, const QJsonObject& local) {
    return copy.value && copy.value->isObject() ? copy.value->toObject() : local;
}

} // namespace

// Orders keep only tasks the list holds; a task named by neither follows by its `done` flag.
QJsonObject withTodoOrders(QJsonObject state, QJsonArray undone, QJsonArray done) {
    const QJsonObject todos = state.value("todos").toObject();
    // Shared by both passes, so an id keeps its first place: one named in both orders stays in the
    // open list, which is read first, and a repeat within an order is dropped.
    QSet<QString> placed;
    const auto known = [&](const QJsonArray& order) {
        QJsonArray kept;
        for (const auto& value : order) {
            const QString id = value.toString();
            if (todos.contains(id) && !placed.contains(id)) {
                kept.append(id);
                placed.insert(id);
            }
        }
        return kept;
    };
    undone = known(undone);
    done = known(done);
    for (auto it = todos.begin(); it != todos.end(); ++it) {
        // The flag decides just for tasks in neither order; a placed one stays put whatever its
        // flag says. Object keys run sorted, so leftovers are appended by id: with a placed and
        // open tasks d and b left over, undone becomes a, b, d.
        if (!placed.contains(it.key()))
            (it.value().toObject().value("done").toBool() ? done : undone).append(it.key());
    }
    state.insert("undoneOrder", undone);
    state.insert("doneOrder", done);
    return state;
}

TodoOp TodoOp::add(const QJsonObject& task) {
    return made(Kind::Add, task.value("id").toString(), QJsonObject{{"task", task}});
}

TodoOp TodoOp::title(const QString& id, const QString& title, const std::optional<QString>& description,
                     double now) {
    QJsonObject data{{"title", title}, {"updatedAt", now}};
    // No description means leave it as it is; an empty one is carried and clears the text.
    if (description)
        data.insert("description", *description);
    return made(Kind::Title, id, data);
}

TodoOp TodoOp::toggle(const QString& id, const QJsonObject& toggled) {
    // The rest of the task is left behind, so a kept toggle cannot later overwrite a newer title.
    QJsonObject fields;
    for (const char* field : {"done", "status", "updatedAt", "completedAt", "cancelledAt"}) {
        if (toggled.contains(field))
            fields.insert(field, toggled.value(field));
    }
    return made(Kind::Toggle, id, QJsonObject{{"fields", fields}});
}

TodoOp TodoOp::reorder(const QString& id, int index, bool intoDone, std::optional<bool> done, double now) {
    QJsonObject data{{"index", index}, {"list", intoDone ? "done" : "undone"}};
    // The time goes along just when the flag does; a plain move changes no task field, and `now`
    // is then unused.
    if (done) {
        data.insert("done", *done);
        data.insert("updatedAt", now);
    }
    return made(Kind::Reorder, id, data);
}

TodoOp TodoOp::remove(const QString& id) {
    return made(Kind::Delete, id, QJsonObject());
}

TodoOp TodoOp::links(const QString& id, const QJsonObject& linkedSessions, double now) {
    return made(Kind::Links, id, QJsonObject{{"linkedSessions", linkedSessions}, {"updatedAt", now}});
}

QJsonObject TodoOp::toJson() const {
    return QJsonObject{{"kind", kKindNames[int(kind)]}, {"id", id}, {"data", data}};
}

std::optional<TodoOp> TodoOp::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QString id = object.value("id").toString();
    // A value that is no object reads as an empty one and fails here for want of an id. The
    // contents of data are not checked, so an empty object passes.
    if (id.isEmpty() || !object.value("data").isObject())
        return std::nullopt;
    for (int kind = 0; kind < int(std::size(kKindNames)); ++kind) {
        if (object.value("kind").toString() == QLatin1String(kKindNames[kind]))
            return made(Kind(kind), id, object.value("data").toObject());
    }
    return std::nullopt;
}

// planTodoOp writes to no key outside this list; a write added there needs its key here.
QStringList TodoOp::keys() const {
    QStringList keys;
    // A reorder that leaves the task's flag alone touches the index only; titles and links the task only.
    if (kind != Kind::Reorder || data.contains("done"))
        keys.append(todoKey(id));
    if (kind != Kind::Title && kind != Kind::Links)
        keys.append(kTodoIndexKey);
    return keys;
}

QJsonObject withTodoOp(QJsonObject state, const TodoOp& op) {
    QJsonObject todos = state.value("todos").toObject();
    const bool held = todos.value(op.id).isObject();
    // Add and delete go on without a held task: an add brings it, and a delete then finds nothing
    // to take out.
    if (op.kind != TodoOp::Kind::Add && op.kind != TodoOp::Kind::Delete && !held)
        return state;
    QJsonObject task = todos.value(op.id).toObject();
    TodoIndex index = indexOf(state);
    bool orderAgain = false;
    switch (op.kind) {
    case TodoOp::Kind::Add:
        if (held)
            return state; // already there: written, or brought by the server
        task = op.data.value("task").toObject();
        index = indexWithAdded(index, op.id);
        orderAgain = true;
        break;
    case TodoOp::Kind::Title:
        for (const char* field : {"title", "description", "updatedAt"}) {
            if (op.data.contains(field))
                task.insert(field, op.data.value(field));
        }
        break;
    case TodoOp::Kind::Toggle: {
        const QJsonObject fields = op.data.value("fields").toObject();
        task = withToggleOf(task, fields);
        // Places the task by the flag the operation carries, not by flipping the current one, so a
        // second run changes nothing.
        index = indexWithToggled(index, op.id, fields.value("done").toBool());
        orderAgain = true;
        break;
    }
    case TodoOp::Kind::Reorder:
        if (op.data.contains("done")) {
            task.insert("done", op.data.value("done"));
            task.insert("updatedAt", op.data.value("updatedAt"));
        }
        index =
            indexWithMoved(index, op.id, op.data.value("index").toInt(),
                           op.data.value("list").toString() == u"done" ? TodoList::Done : TodoList::Undone);
        break;
    case TodoOp::Kind::Delete:
        todos.remove(op.id);
        index = indexWithout(index, op.id);
        break;
    case TodoOp::Kind::Links:
        task.insert("linkedSessions", mergedLinks(task.value("linkedSessions").toObject(),
                                                  op.data.value("linkedSessions").toObject()));
        task.insert("updatedAt", op.data.value("updatedAt"));
        break;
    }
    if (op.kind != TodoOp::Kind::Delete)
        todos.insert(op.id, task);
    state.insert("todos", todos);
    if (orderAgain)
        return withTodoOrders(state, index.undone, index.done);
    state.insert("undoneOrder", index.undone);
    state.insert("doneOrder", index.done);
    return state;
}

// `local` is used when the server has no readable copy. For a title it is written as it stands, so
// it must already hold the change; toggle, reorder and links put their own fields on top.
TodoWritePlan planTodoOp(const TodoOp& op, const ServerCopies& copies, const QJsonObject& local) {
    TodoWritePlan plan;
    const QString key = todoKey(op.id);
    const ServerCopy copy = copies.value(key);
    // A version of zero or more with a value that is no object does not count: there would be no
    // fields to merge into.
    const bool onServer = copy.version >= 0 && copy.value && copy.value->isObject();
    // The task as it will be written: the server's copy when it has one, else this device's.
    QJsonObject task = serverOrLocal(copy, local);
    switch (op.kind) {
    case TodoOp::Kind::Add:
        if (copy.version >= 0) {
            // An earlier attempt got through (its answer did not): the server's task and index stand.
            plan.adopt.insert(key, copy);
            break;
        }
        plan.writes.insert(key, op.data.value("task").toObject());
        plan.writes.insert(kTodoIndexKey, indexWithAdded(serverIndex(copies), op.id).toStored());
        break;
    case TodoOp::Kind::Title: {
        if (!onServer) {
            if (!local.isEmpty())
                plan.writes.insert(key, local);
            break;
        }
        const QString title = op.data.value("title").toString();
        // updatedAt is not compared: a newer time alone is no reason to write. A description is
        // compared just when the operation carries one.
        const bool differs = task.value("title").toString() != title ||
                             (op.data.contains("description") && task.value("description").toString() !=
                                                                     op.data.value("description").toString());
        if (!differs) {
            plan.adopt.insert(key, copy); // the server already holds it
            break;
        }
        for (const char* field : {"title", "description", "updatedAt"}) {
            if (op.data.contains(field))
                task.insert(field, op.data.value(field));
        }
        plan.writes.insert(key, task);
        break;
    }
    case TodoOp::Kind::Toggle: {
        if (task.isEmpty())
            break; // gone from the server and from here: nothing to tick
        const QJsonObject fields = op.data.value("fields").toObject();
        // With the server's undone z, a and completed y, finishing a gives z and a, y.
        plan.writes.insert(
            kTodoIndexKey,
            indexWithToggled(serverIndex(copies), op.id, fields.value("done").toBool()).toStored());
        plan.writes.insert(key, withToggleOf(task, fields));
        break;
    }
    case TodoOp::Kind::Reorder: {
        if (task.isEmpty())
            break;
        const TodoList target =
            op.data.value("list").toString() == u"done" ? TodoList::Done : TodoList::Undone;
        plan.writes.insert(
            kTodoIndexKey,
            indexWithMoved(serverIndex(copies), op.id, op.data.value("index").toInt(), target).toStored());
        if (op.data.contains("done")) {
            task.insert("done", op.data.value("done"));
            task.insert("updatedAt", op.data.value("updatedAt"));
            plan.writes.insert(key, task);
        }
        break;
    }
    case TodoOp::Kind::Delete:
        // The index is written even when the server lacks the task, so an id left in its orders
        // goes too. nullopt under the task's key stands for removal and is planned just where the
        // copy has a version.
        plan.writes.insert(kTodoIndexKey, indexWithout(serverIndex(copies), op.id).toStored());
        if (copy.version >= 0)
            plan.writes.insert(key, std::nullopt);
        break;
    case TodoOp::Kind::Links:
        if (task.isEmpty())
            break;
        // Links another device added meanwhile are kept beside ours.
        task.insert("linkedSessions", mergedLinks(task.value("linkedSessions").toObject(),
                                                  op.data.value("linkedSessions").toObject()));
        task.insert("updatedAt", op.data.value("updatedAt"));
        plan.writes.insert(key, task);
        break;
    }
    return plan;
}

} // namespace tandry::tasks
