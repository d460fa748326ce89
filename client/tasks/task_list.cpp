#include "tasks/task_list.h"

#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "store/storage.h"
#include "sync/async_lock.h"
#include "sync/sync.h"
#include "sync/todo_state.h"
#include "tasks/todo_changes.h"
#include "tasks/todo_lock.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <exception>

namespace tandry::tasks {

namespace {

const QString kIndexKey = QStringLiteral("todo.index");

QString keyOf(const QString& id) {
    return QStringLiteral("todo.") + id;
}

QJsonObject currentState(const Storage& storage) {
    return storage.state().todoState.value_or(emptyTodoState());
}

// Orders keep only tasks the list holds; a task named by neither follows by its `done` flag.
QJsonObject withOrders(QJsonObject state, QJsonArray undone, QJsonArray done) {
    const QJsonObject todos = state.value("todos").toObject();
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
        if (!placed.contains(it.key()))
            (it.value().toObject().value("done").toBool() ? done : undone).append(it.key());
    }
    state.insert("undoneOrder", undone);
    state.insert("doneOrder", done);
    return state;
}

// The server's answer applied on the list as it is now: the merged records, orders and written versions.
void applyWritten(Storage& storage, const TaskList::Plan& plan, const QHash<QString, qint64>& written) {
    QJsonObject state = currentState(storage);
    QJsonObject todos = state.value("todos").toObject();
    QJsonObject versions = state.value("versions").toObject();
    QJsonArray undone = state.value("undoneOrder").toArray();
    QJsonArray done = state.value("doneOrder").toArray();
    for (auto it = plan.writes.begin(); it != plan.writes.end(); ++it) {
        const QString& key = it.key();
        if (key == kIndexKey) {
            const TodoIndex index = TodoIndex::fromStored(it.value().value_or(QJsonValue()));
            undone = index.undone;
            done = index.done;
        } else if (!it.value()) {
            todos.remove(key.mid(5));
            versions.remove(key);
            continue;
        } else if (todos.contains(key.mid(5))) { // a task deleted here meanwhile stays deleted
            todos.insert(key.mid(5), *it.value());
        }
        if (written.contains(key))
            versions.insert(key, double(written.value(key)));
    }
    for (auto it = plan.adopt.begin(); it != plan.adopt.end(); ++it) {
        if (it.value().value && todos.contains(it.key().mid(5)))
            todos.insert(it.key().mid(5), *it.value().value);
        versions.insert(it.key(), double(it.value().version));
    }
    state.insert("todos", todos);
    state.insert("versions", versions);
    storage.applyTodos(withOrders(state, undone, done));
}

// Kept out of the coroutines: gcc 12 miscompiles braced lists with string literals inside them.
QJsonObject newTask(const QString& id, const NewTodo& todo, double now) {
    QJsonObject task{{"id", id},
                     {"title", todo.title},
                     {"done", false},
                     {"status", todo.status.isEmpty() ? QStringLiteral("TODO") : todo.status},
                     {"createdAt", now},
                     {"updatedAt", now},
                     {"linkedSessions", QJsonObject()}};
    if (!todo.priority.isUndefined())
        task.insert("priority", todo.priority);
    if (!todo.projectPath.isEmpty())
        task.insert("projectPath", todo.projectPath);
    if (!todo.workingDirectory.isEmpty())
        task.insert("workingDirectory", todo.workingDirectory);
    if (todo.gitRepo)
        task.insert("gitRepo", *todo.gitRepo);
    return task;
}

TodoIndex localIndex(const QJsonObject& state) {
    return TodoIndex{state.value("undoneOrder").toArray(), state.value("doneOrder").toArray()};
}

QJsonObject linkEntry(const QString& title, double now) {
    return QJsonObject{{"title", title}, {"linkedAt", now}};
}

QJsonObject serverOrLocal(const TaskList::ServerCopy& copy, const QJsonObject& local) {
    return copy.value && copy.value->isObject() ? copy.value->toObject() : local;
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan0(const QString& id, const QJsonObject& task) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        plan.writes.insert(keyOf(id), task);
        plan.writes.insert(
            kIndexKey,
            indexWithAdded(TodoIndex::fromStored(copies.value(kIndexKey).value.value_or(QJsonValue())), id)
                .toStored());
        return plan;
    };
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan1(const QString& id, const QString& title,
                                                             const std::optional<QString>& description,
                                                             const QJsonObject& local) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        const TaskList::ServerCopy copy = copies.value(keyOf(id));
        if (copy.version < 0 || !copy.value || !copy.value->isObject()) {
            plan.writes.insert(keyOf(id), local);
            return plan;
        }
        QJsonObject server = copy.value->toObject();
        const bool differs = server.value("title").toString() != title ||
                             (description && server.value("description").toString() != *description);
        if (!differs) {
            plan.adopt.insert(keyOf(id), copy); // the server already holds it
            return plan;
        }
        server.insert("title", title);
        if (description)
            server.insert("description", *description);
        server.insert("updatedAt", local.value("updatedAt"));
        plan.writes.insert(keyOf(id), server);
        return plan;
    };
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan2(const QString& id, const QJsonObject& before,
                                                             const QJsonObject& toggled, bool nowDone) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        plan.writes.insert(keyOf(id), withToggleOf(serverOrLocal(copies.value(keyOf(id)), before), toggled));
        plan.writes.insert(
            kIndexKey,
            indexWithToggled(TodoIndex::fromStored(copies.value(kIndexKey).value.value_or(QJsonValue())), id,
                             nowDone)
                .toStored());
        return plan;
    };
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan3(const QString& id, int index, TodoList target,
                                                             const QJsonObject& task, bool doneChanged) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        plan.writes.insert(
            kIndexKey,
            indexWithMoved(TodoIndex::fromStored(copies.value(kIndexKey).value.value_or(QJsonValue())), id,
                           index, target)
                .toStored());
        if (doneChanged) {
            QJsonObject server = serverOrLocal(copies.value(keyOf(id)), task);
            server.insert("done", task.value("done"));
            server.insert("updatedAt", task.value("updatedAt"));
            plan.writes.insert(keyOf(id), server);
        }
        return plan;
    };
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan4(const QString& id) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        plan.writes.insert(
            kIndexKey,
            indexWithout(TodoIndex::fromStored(copies.value(kIndexKey).value.value_or(QJsonValue())), id)
                .toStored());
        if (copies.value(keyOf(id)).version >= 0)
            plan.writes.insert(keyOf(id), std::nullopt);
        return plan;
    };
}

std::function<TaskList::Plan(const TaskList::Copies&)> plan5(const QString& id, const QJsonObject& local,
                                                             const QJsonObject& linkedSessions) {
    return [=](const TaskList::Copies& copies) {
        TaskList::Plan plan;
        const TaskList::ServerCopy copy = copies.value(keyOf(id));
        if (!copy.value || !copy.value->isObject()) {
            plan.writes.insert(keyOf(id), local);
            return plan;
        }
        // Links another device added meanwhile are kept beside ours.
        QJsonObject server = copy.value->toObject();
        server.insert("linkedSessions",
                      mergedLinks(server.value("linkedSessions").toObject(), linkedSessions));
        server.insert("updatedAt", local.value("updatedAt"));
        plan.writes.insert(keyOf(id), server);
        return plan;
    };
}

} // namespace

TaskList::TaskList(Sync& sync, Dependencies dependencies)
    : m_sync(sync)
    , m_deps(std::move(dependencies)) {
    if (!m_deps.now)
        m_deps.now = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
    if (!m_deps.makeId)
        m_deps.makeId = [] {
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        };
}

QJsonObject TaskList::state() const {
    return currentState(m_sync.storage());
}

void TaskList::apply(const QJsonObject& state) {
    m_sync.storage().applyTodos(state);
}

// Reads the keys, lets `plan` merge the change into them and writes all in one mutation with the versions
// just read. Runs on copies only after its first wait: the list object may be gone by then.
QCoro::Task<> TaskList::write(QStringList keys, std::function<Plan(const Copies&)> plan) {
    if (!m_sync.credentials() || !m_sync.encryption())
        co_return;
    Sync& sync = m_sync;
    const auto life = sync.lifetime();
    const AuthCredentials credentials = *sync.credentials();
    const std::shared_ptr<AsyncLock> lock = todoListLock(sync);
    co_await whileAlive(life, lock->lock());
    try {
        for (int attempt = 1;; ++attempt) {
            const QList<KvEntry> entries =
                co_await whileAlive(life, kvBulkGet(sync.restClient(), credentials, keys));
            const Encryption* encryption = sync.encryption();
            if (!encryption)
                break;
            Copies copies;
            for (const QString& key : std::as_const(keys))
                copies.insert(key, ServerCopy{});
            for (const KvEntry& entry : entries)
                copies.insert(entry.key, ServerCopy{entry.version, encryption->decryptRaw(entry.value)});
            const Plan planned = plan(copies);
            QList<KvMutation> mutations;
            for (auto it = planned.writes.begin(); it != planned.writes.end(); ++it) {
                const std::optional<QString> sealed =
                    it.value() ? std::optional(encryption->encryptRaw(*it.value())) : std::nullopt;
                mutations.append(KvMutation{it.key(), sealed, copies.value(it.key()).version});
            }
            const QJsonObject answer =
                co_await whileAlive(life, kvMutate(sync.restClient(), credentials, mutations));
            if (answer.value("success").toBool()) {
                QHash<QString, qint64> written;
                for (const auto& value : answer.value("results").toArray()) {
                    const QJsonObject result = value.toObject();
                    written.insert(result.value("key").toString(),
                                   qint64(result.value("version").toDouble()));
                }
                applyWritten(sync.storage(), planned, written);
                break;
            }
            // Another device wrote in between: merge into its copies again. One that keeps winning makes
            // the whole list load afresh.
            if (attempt >= kMaxAttempts) {
                co_await whileAlive(life, sync.initializeTodoSync());
                break;
            }
        }
    } catch (const std::exception&) {
        // Swallowed: the change stays shown until the list is loaded again.
    }
    lock->unlock();
}

QCoro::Task<QString> TaskList::addTodo(NewTodo todo) {
    if (!m_sync.credentials())
        co_return QString();
    const QString id = m_deps.makeId();
    const QJsonObject task = newTask(id, todo, double(m_deps.now()));
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    todos.insert(id, task);
    state.insert("todos", todos);
    const TodoIndex local = indexWithAdded(localIndex(state), id);
    apply(withOrders(state, local.undone, local.done));

    const QStringList keys{keyOf(id), kIndexKey};
    co_await write(keys, plan0(id, task));
    co_return id;
}

QCoro::Task<> TaskList::updateTodoTitle(QString id, QString title, std::optional<QString> description) {
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    if (!todos.value(id).isObject() || !m_sync.credentials())
        co_return;
    QJsonObject local = todos.value(id).toObject();
    local.insert("title", title);
    if (description)
        local.insert("description", *description);
    local.insert("updatedAt", double(m_deps.now()));
    todos.insert(id, local);
    state.insert("todos", todos);
    apply(state);

    const QStringList keys{keyOf(id)};
    co_await write(keys, plan1(id, title, description, local));
}

QCoro::Task<> TaskList::toggleTodo(QString id) {
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    if (!todos.value(id).isObject() || !m_sync.credentials())
        co_return;
    const QJsonObject before = todos.value(id).toObject();
    const QJsonObject toggled = toggledTask(before, m_deps.now());
    const bool nowDone = toggled.value("done").toBool();
    todos.insert(id, toggled);
    state.insert("todos", todos);
    const TodoIndex local = indexWithToggled(localIndex(state), id, nowDone);
    apply(withOrders(state, local.undone, local.done));

    const QStringList keys{keyOf(id), kIndexKey};
    co_await write(keys, plan2(id, before, toggled, nowDone));
}

QCoro::Task<> TaskList::reorderTodos(QString id, int index, QString list) {
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    if (!todos.value(id).isObject() || !m_sync.credentials())
        co_return;
    const TodoList target = list == u"done" ? TodoList::Done : TodoList::Undone;
    QJsonObject task = todos.value(id).toObject();
    const bool done = target == TodoList::Done;
    const bool doneChanged = task.value("done").toBool() != done;
    if (doneChanged) {
        task.insert("done", done);
        task.insert("updatedAt", double(m_deps.now()));
        todos.insert(id, task);
        state.insert("todos", todos);
    }
    const TodoIndex local = indexWithMoved(localIndex(state), id, index, target);
    state.insert("undoneOrder", local.undone);
    state.insert("doneOrder", local.done);
    apply(state);

    QStringList keys{kIndexKey};
    if (doneChanged)
        keys.append(keyOf(id));
    co_await write(keys, plan3(id, index, target, task, doneChanged));
}

QCoro::Task<> TaskList::deleteTodo(QString id) {
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    if (!todos.contains(id) || !m_sync.credentials())
        co_return;
    todos.remove(id);
    state.insert("todos", todos);
    const TodoIndex local = indexWithout(localIndex(state), id);
    state.insert("undoneOrder", local.undone);
    state.insert("doneOrder", local.done);
    apply(state);

    const QStringList keys{keyOf(id), kIndexKey};
    co_await write(keys, plan4(id));
}

QCoro::Task<> TaskList::updateTodoLinkedSessions(QString id, QJsonObject linkedSessions) {
    QJsonObject state = this->state();
    QJsonObject todos = state.value("todos").toObject();
    if (!todos.value(id).isObject() || !m_sync.credentials())
        co_return;
    QJsonObject local = todos.value(id).toObject();
    local.insert("linkedSessions", linkedSessions);
    local.insert("updatedAt", double(m_deps.now()));
    todos.insert(id, local);
    state.insert("todos", todos);
    apply(state);

    const QStringList keys{keyOf(id)};
    co_await write(keys, plan5(id, local, linkedSessions));
}

QCoro::Task<> TaskList::linkTaskToSession(QString taskId, QString sessionId, QString title) {
    const QJsonObject task = state().value("todos").toObject().value(taskId).toObject();
    if (task.isEmpty())
        co_return;
    QJsonObject links = task.value("linkedSessions").toObject();
    links.insert(sessionId, linkEntry(title, double(m_deps.now())));
    co_await updateTodoLinkedSessions(taskId, links);
}

QList<QJsonObject> TaskList::getSessionsForTask(const QString& taskId) const {
    const QJsonObject links =
        state().value("todos").toObject().value(taskId).toObject().value("linkedSessions").toObject();
    QList<QJsonObject> sessions;
    for (auto it = links.begin(); it != links.end(); ++it) {
        const QJsonObject link = it.value().toObject();
        sessions.append(QJsonObject{
            {"sessionId", it.key()}, {"title", link.value("title")}, {"linkedAt", link.value("linkedAt")}});
    }
    std::stable_sort(sessions.begin(), sessions.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("linkedAt").toDouble() > b.value("linkedAt").toDouble();
    });
    return sessions;
}

} // namespace tandry::tasks
