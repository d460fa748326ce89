#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tandry::tasks {

// The pure steps of the task list's changes, applied alike to the local list and to the server's copies.

enum class TodoList { Undone, Done };

QJsonArray withoutId(const QJsonArray& order, const QString& id);
// `id` inserted at `index`; past the end means at the end.
QJsonArray insertedAt(const QJsonArray& order, const QString& id, int index);

// The index as stored: {undoneOrder, completedOrder}.
struct TodoIndex {
    QJsonArray undone;
    QJsonArray done;
    static TodoIndex fromStored(const QJsonValue& value); // missing lists count as empty
    QJsonObject toStored() const;
};

// An added task goes to the end of the open list (once) and leaves the completed one.
TodoIndex indexWithAdded(TodoIndex index, const QString& id);
// A task that became done goes to the head of the completed list; one that became open to the tail of the
// open list.
TodoIndex indexWithToggled(TodoIndex index, const QString& id, bool nowDone);
TodoIndex indexWithMoved(TodoIndex index, const QString& id, int position, TodoList list);
TodoIndex indexWithout(TodoIndex index, const QString& id);

// done <-> open: status, completion time and cancellation follow.
QJsonObject toggledTask(QJsonObject task, qint64 now);
// The fields a toggle changes, copied from `toggled` onto another copy of the same task.
QJsonObject withToggleOf(QJsonObject onto, const QJsonObject& toggled);

// Links of `theirs` with those of `ours` on top (ours win for the same session).
QJsonObject mergedLinks(const QJsonObject& theirs, const QJsonObject& ours);

} // namespace tandry::tasks
