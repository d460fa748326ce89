#include "tasks/task_list.h"

#include "store/storage.h"
#include "sync/sync.h"
#include "sync/task_writer.h"
#include "sync/todo_changes.h"
#include "sync/todo_ops.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

namespace tandry::tasks {

namespace {

// Kept out of the coroutines: gcc 12 miscompiles braced lists with string literals inside them.
QJsonObject newTask(const QString& id, const NewTodo& todo, double now) {
    QJsonObject task{{"id", id},
                     {"title", todo.title},
                     {"done", false},
                     {"status", todo.status.isEmpty() ? QStringLiteral("TODO") : todo.status},
                     {"createdAt", now},
                     {"updatedAt", now},
                     {"linkedSessions", QJsonObject()}};
    // Optional fields are left out rather than stored empty. Only an undefined priority counts as
    // absent; a JSON null is inserted as null.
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

QJsonObject linkEntry(const QString& title, double now) {
    return QJsonObject{{"title", title}, {"linkedAt", now}};
}

} // namespace

TaskList::TaskList(Sync& sync, Dependencies dependencies)
    : m_sync(sync)
    , m_deps(std::move(dependencies)) {
    // Each default is filled in separately, so a caller may replace the clock and keep the random
    // ids, or the reverse.
    if (!m_deps.now)
        m_deps.now = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
    if (!m_deps.makeId)
        m_deps.makeId = [] {
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        };
}

QJsonObject TaskList::task(const QString& id) const {
    const auto& state = m_sync.storage().state().todoState;
    // Before the tasks have loaded, and for an unknown id, the result is an empty object, which
    // the edits below take as no such task.
    return state ? state->value("todos").toObject().value(id).toObject() : QJsonObject();
}

QCoro::Task<QString> TaskList::addTodo(NewTodo todo) {
    if (!m_sync.credentials())
        co_return QString();
    // The id is made here, not by the server, so it can be returned even while the write is still
    // waiting. An empty id means signed out.
    const QString id = m_deps.makeId();
    const TodoOp op = TodoOp::add(newTask(id, todo, double(m_deps.now())));
    co_await m_sync.taskWriter().submit(op);
    co_return id;
}

QCoro::Task<> TaskList::updateTodoTitle(QString id, QString title, std::optional<QString> description) {
    if (task(id).isEmpty() || !m_sync.credentials())
        co_return;
    co_await m_sync.taskWriter().submit(TodoOp::title(id, title, description, double(m_deps.now())));
}

QCoro::Task<> TaskList::toggleTodo(QString id) {
    const QJsonObject before = task(id);
    if (before.isEmpty() || !m_sync.credentials())
        co_return;
    // The toggled copy is computed from the task as the store shows it now, before the coroutine
    // can suspend.
    co_await m_sync.taskWriter().submit(TodoOp::toggle(id, toggledTask(before, m_deps.now())));
}

QCoro::Task<> TaskList::reorderTodos(QString id, int index, QString list) {
    const QJsonObject before = task(id);
    if (before.isEmpty() || !m_sync.credentials())
        co_return;
    // Any list name other than "done" counts as the open list.
    const bool intoDone = list == u"done";
    // The done flag is passed only when the task changes lists. An open task dropped into "done"
    // gives true; one moved within "undone" gives nullopt, so the operation is a pure move.
    const std::optional<bool> done =
        before.value("done").toBool() != intoDone ? std::optional(intoDone) : std::nullopt;
    co_await m_sync.taskWriter().submit(TodoOp::reorder(id, index, intoDone, done, double(m_deps.now())));
}

QCoro::Task<> TaskList::deleteTodo(QString id) {
    if (task(id).isEmpty() || !m_sync.credentials())
        co_return;
    co_await m_sync.taskWriter().submit(TodoOp::remove(id));
}

QCoro::Task<> TaskList::updateTodoLinkedSessions(QString id, QJsonObject linkedSessions) {
    if (task(id).isEmpty() || !m_sync.credentials())
        co_return;
    co_await m_sync.taskWriter().submit(TodoOp::links(id, linkedSessions, double(m_deps.now())));
}

QCoro::Task<> TaskList::linkTaskToSession(QString taskId, QString sessionId, QString title) {
    const QJsonObject found = task(taskId);
    if (found.isEmpty())
        co_return;
    // The new link is added to a copy of the existing ones, so the others are passed along.
    // Linking the same session again replaces its title and time.
    QJsonObject links = found.value("linkedSessions").toObject();
    links.insert(sessionId, linkEntry(title, double(m_deps.now())));
    // The credentials are checked in the called method, so signed out this ends without a change.
    co_await updateTodoLinkedSessions(taskId, links);
}

QList<QJsonObject> TaskList::getSessionsForTask(const QString& taskId) const {
    const QJsonObject links = task(taskId).value("linkedSessions").toObject();
    QList<QJsonObject> sessions;
    for (auto it = links.begin(); it != links.end(); ++it) {
        const QJsonObject link = it.value().toObject();
        sessions.append(QJsonObject{
            {"sessionId", it.key()}, {"title", link.value("title")}, {"linkedAt", link.value("linkedAt")}});
    }
    // Links are collected in session id order and the sort is stable, so equal times keep that
    // order. A link without a numeric linkedAt counts as 0 and comes after those with positive
    // times.
    std::stable_sort(sessions.begin(), sessions.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("linkedAt").toDouble() > b.value("linkedAt").toDouble();
    });
    return sessions;
}

} // namespace tandry::tasks
