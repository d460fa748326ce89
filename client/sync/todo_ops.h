#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace tandry::tasks {

extern const QString kTodoIndexKey; // "todo.index"
QString todoKey(const QString& id); // "todo." + id

// One change of the task list as this device made it, kept until the server holds it. It says what the task
// and the orders become, not how to get there, so that applying it again changes nothing more: a kept change
// goes back on top of whatever list the server gives, and is merged into the server's copies when written.
struct TodoOp {
    enum class Kind { Add, Title, Toggle, Reorder, Delete, Links };

    Kind kind = Kind::Add;
    QString id;       // the task
    QJsonObject data; // what the maker below was given

    static TodoOp add(const QJsonObject& task);
    static TodoOp title(const QString& id, const QString& title, const std::optional<QString>& description,
                        double now);
    // `toggled`: the task as the toggle left it (only the fields a toggle changes are kept).
    static TodoOp toggle(const QString& id, const QJsonObject& toggled);
    // `done`: the task's new flag when the move changes it.
    static TodoOp reorder(const QString& id, int index, bool intoDone, std::optional<bool> done, double now);
    static TodoOp remove(const QString& id);
    static TodoOp links(const QString& id, const QJsonObject& linkedSessions, double now);

    QJsonObject toJson() const;
    static std::optional<TodoOp> fromJson(const QJsonValue& value);
    // The key-value keys its write reads and writes.
    QStringList keys() const;
    bool operator==(const TodoOp&) const = default;
};

// The list with these orders, keeping only tasks it holds; a task named by neither follows by its `done`
// flag.
QJsonObject withTodoOrders(QJsonObject state, QJsonArray undone, QJsonArray done);

// The list (as the store keeps it, see todo_state.h) with the change on top. A change to a task the list does
// not hold changes nothing.
QJsonObject withTodoOp(QJsonObject state, const TodoOp& op);

struct ServerCopy {
    qint64 version = -1;             // -1: the key does not exist
    std::optional<QJsonValue> value; // nullopt: absent or does not open
};
using ServerCopies = QHash<QString, ServerCopy>;

// What one attempt writes: key -> value (nullopt deletes), each with the version just read; and keys whose
// server copy already holds the change, taken as they are.
struct TodoWritePlan {
    QHash<QString, std::optional<QJsonValue>> writes;
    QHash<QString, ServerCopy> adopt;
};

// The change merged into the server's current copies: only the fields it changes, so that another device's
// change to other fields stays. `local` is the task as this device shows it, written whole where the server
// has no copy (empty: this device holds none either, and nothing is written for it).
TodoWritePlan planTodoOp(const TodoOp& op, const ServerCopies& copies, const QJsonObject& local);

} // namespace tandry::tasks
