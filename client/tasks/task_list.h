#pragma once

#include "connection/kv_client.h"

#include <QCoroTask>
#include <QHash>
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

// The account's task list: each change shows in the store at once, then is merged into the server's current
// copies and written with the versions just read, under the engine's one task-list lock. When another device
// wrote in between, the copies are read again and the change merged anew, so the user's change is never
// dropped. Signed out, or a task the list does not hold: nothing happens. Nothing is thrown.
class TaskList {
public:
    struct Dependencies {
        std::function<qint64()> now;     // ms since the epoch; default: the system clock
        std::function<QString()> makeId; // default: a random lower-case UUID
    };

    explicit TaskList(Sync& sync, Dependencies dependencies = {});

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

    // How often a conflicting write is merged anew before the list is read whole again.
    static constexpr int kMaxAttempts = 5;

    struct ServerCopy {
        qint64 version = -1;             // -1: the key does not exist
        std::optional<QJsonValue> value; // nullopt: absent or does not open
    };
    using Copies = QHash<QString, ServerCopy>;
    // What one attempt writes: key -> value (nullopt deletes); keys to adopt as the server holds them.
    struct Plan {
        QHash<QString, std::optional<QJsonValue>> writes;
        QHash<QString, ServerCopy> adopt;
    };

private:
    QJsonObject state() const;
    void apply(const QJsonObject& state);
    QCoro::Task<> write(QStringList keys, std::function<Plan(const Copies&)> plan);

    Sync& m_sync;
    Dependencies m_deps;
};

} // namespace tasks
} // namespace tandry
