/*
 * Rearranges the two id orders and edits task fields by value: a function works on its own copy
 * and returns the result, leaving the caller's data as it was. Toggling and moving take an id out
 * of both orders before placing it, so it ends in one place and the same step run again gives the
 * same index.
 */
#include "sync/todo_changes.h"

#include <algorithm>

namespace tandry::tasks {

QJsonArray withoutId(const QJsonArray& order, const QString& id) {
    QJsonArray kept;
    for (const auto& value : order) {
        if (value.toString() != id)
            kept.append(value);
    }
    return kept;
}

QJsonArray insertedAt(const QJsonArray& order, const QString& id, int index) {
    QJsonArray result = order;
    // A negative index lands at 0; the size itself is a valid position and appends.
    result.insert(std::clamp(index, 0, int(result.size())), id);
    return result;
}

TodoIndex TodoIndex::fromStored(const QJsonValue& value) {
    const QJsonObject stored = value.toObject();
    return TodoIndex{stored.value("undoneOrder").toArray(), stored.value("completedOrder").toArray()};
}

QJsonObject TodoIndex::toStored() const {
    return QJsonObject{{"undoneOrder", undone}, {"completedOrder", done}};
}

// An id already in the open list keeps its place, unlike a toggle to open, which moves it to the
// tail.
TodoIndex indexWithAdded(TodoIndex index, const QString& id) {
    if (!index.undone.contains(id))
        index.undone.append(id);
    index.done = withoutId(index.done, id);
    return index;
}

TodoIndex indexWithToggled(TodoIndex index, const QString& id, bool nowDone) {
    index.undone = withoutId(index.undone, id);
    index.done = withoutId(index.done, id);
    if (nowDone)
        index.done.prepend(id);
    else
        index.undone.append(id);
    return index;
}

TodoIndex indexWithMoved(TodoIndex index, const QString& id, int position, TodoList list) {
    index.undone = withoutId(index.undone, id);
    index.done = withoutId(index.done, id);
    QJsonArray& target = list == TodoList::Done ? index.done : index.undone;
    // The position counts after removal: moving a to 1 in a, b, c first leaves b, c and then gives
    // b, a, c.
    target = insertedAt(target, id, position);
    return index;
}

TodoIndex indexWithout(TodoIndex index, const QString& id) {
    index.undone = withoutId(index.undone, id);
    index.done = withoutId(index.done, id);
    return index;
}

QJsonObject toggledTask(QJsonObject task, qint64 now) {
    const bool done = !task.value("done").toBool();
    task.insert("done", done);
    task.insert("status", done ? "DONE" : "TODO");
    task.insert("updatedAt", double(now));
    if (done)
        task.insert("completedAt", double(now));
    else
        task.remove("completedAt");
    task.remove("cancelledAt");
    return task;
}

QJsonObject withToggleOf(QJsonObject onto, const QJsonObject& toggled) {
    for (const char* field : {"done", "status", "updatedAt", "completedAt", "cancelledAt"}) {
        if (toggled.contains(field))
            onto.insert(field, toggled.value(field));
        else
            onto.remove(field);
    }
    return onto;
}

QJsonObject mergedLinks(const QJsonObject& theirs, const QJsonObject& ours) {
    QJsonObject links = theirs;
    // The value for a session is replaced whole, not merged inside.
    for (auto it = ours.begin(); it != ours.end(); ++it)
        links.insert(it.key(), it.value());
    return links;
}

} // namespace tandry::tasks
