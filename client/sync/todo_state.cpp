/*
 * Builds the task list as one JSON object out of a flat list of sealed key-value items. A single
 * pass opens each item and sorts it into the index or the tasks; the orders are worked out only
 * afterwards, because the index may come before the tasks it names. Each order is then cut down to
 * known ids, and tasks that neither names are appended in arrival order.
 */
#include "sync/todo_state.h"

#include <QJsonArray>
#include <QSet>

namespace tandry {

namespace {

const QLatin1StringView kTodoPrefix("todo.");
const QLatin1StringView kIndexKey("todo.index");

// `placed` is shared by the calls for both orders, so that the caller can tell which tasks neither
// has named. A missing order reads as an empty array.
QJsonArray existingOnly(const QJsonValue& order, const QJsonObject& todos, QSet<QString>& placed) {
    QJsonArray kept;
    for (const auto& value : order.toArray()) {
        const QString id = value.toString();
        if (todos.contains(id)) {
            kept.append(id);
            placed.insert(id);
        }
    }
    return kept;
}

} // namespace

QJsonObject emptyTodoState() {
    return QJsonObject{{"todos", QJsonObject()},
                       {"undoneOrder", QJsonArray()},
                       {"doneOrder", QJsonArray()},
                       {"versions", QJsonObject()}};
}

QJsonObject todoStateFromEntries(const QList<KvEntry>& items,
                                 const std::function<std::optional<QJsonValue>(QStringView)>& open) {
    QJsonObject todos;
    QJsonObject versions;
    QJsonValue indexUndone;
    QJsonValue indexDone;
    QStringList arrival; // task ids in the order the items came
    for (const KvEntry& item : items) {
        versions.insert(item.key, double(item.version));
        const auto opened = open(item.value);
        if (!opened)
            continue;
        // Tested before the prefix, which this key also carries: it would otherwise become a task
        // with the id "index".
        if (item.key == kIndexKey) {
            indexUndone = opened->toObject().value("undoneOrder");
            indexDone = opened->toObject().value("completedOrder");
            continue;
        }
        if (!item.key.startsWith(kTodoPrefix))
            continue;
        const QString id = item.key.mid(kTodoPrefix.size());
        if (id.isEmpty())
            continue;
        // A key that comes twice is listed once, and its later value wins.
        if (!todos.contains(id))
            arrival.append(id);
        todos.insert(id, *opened);
    }
    QSet<QString> placed;
    QJsonArray undone = existingOnly(indexUndone, todos, placed);
    QJsonArray done = existingOnly(indexDone, todos, placed);
    for (const QString& id : std::as_const(arrival)) {
        if (placed.contains(id))
            continue;
        (todos.value(id).toObject().value("done").toBool() ? done : undone).append(id);
    }
    return QJsonObject{
        {"todos", todos}, {"undoneOrder", undone}, {"doneOrder", done}, {"versions", versions}};
}

} // namespace tandry
