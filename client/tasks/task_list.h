#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace tandry {

class Sync;

namespace tasks {

struct NewTodo {
    QString title;
    QJsonValue priority;                // carried as given; undefined: none
    QString status;                     // empty: "TODO"
    QString projectPath;                // empty: none
    QString workingDirectory;           // empty: none
    std::optional<QJsonObject> gitRepo; // {branch, remote}

    static NewTodo titled(QString title) {
        NewTodo todo;
        todo.title = std::move(title);
        return todo;
    }
};

// The account's task list: each change shows in the store at once and goes to the engine's task writer,
// which keeps it on this device until the server holds it and merges it into the server's current copies
// (see TaskWriter). Signed out, or a task the list does not hold: nothing happens. Nothing is thrown.
class TaskList {
public:
    struct Dependencies {
        std::function<qint64()> now;     // ms since the epoch; default: the system clock
        std::function<QString()> makeId; // default: a random lower-case UUID
    };

    explicit TaskList(Sync& sync, Dependencies dependencies = {});

    // Each resolves once its change is written, or once it waits for the server.
    QCoro::Task<QString> addTodo(NewTodo todo);
    QCoro::Task<> updateTodoTitle(QString id, QString title, std::optional<QString> description = {});
    QCoro::Task<> toggleTodo(QString id);
    QCoro::Task<> reorderTodos(QString id, int index, QString list); // list: "done" or "undone"
    QCoro::Task<> deleteTodo(QString id);
    QCoro::Task<> updateTodoLinkedSessions(QString id, QJsonObject linkedSessions);
    // Adds sessionId -> {title, linkedAt now} to the task's links.
    QCoro::Task<> linkTaskToSession(QString taskId, QString sessionId, QString title);

    // [{sessionId, title, linkedAt}], newest first.
    QList<QJsonObject> getSessionsForTask(const QString& taskId) const;

private:
    // The task as the list shows it (empty when it holds none).
    QJsonObject task(const QString& id) const;

    Sync& m_sync;
    Dependencies m_deps;
};

} // namespace tasks
} // namespace tandry
