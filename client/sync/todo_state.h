#pragma once

#include "connection/kv_client.h"

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <optional>

namespace tandry {

// The task list as the store keeps it: {todos: id -> task, undoneOrder, doneOrder, versions: key -> version}.
QJsonObject emptyTodoState();

// Builds the task list from the "todo." items of the key-value store, in the order the server returned them.
// `open` unseals one value; an item that does not open is left out (its version is still recorded). Orders
// keep only ids that have a task; tasks named by neither order follow, by their `done` flag.
QJsonObject todoStateFromEntries(const QList<KvEntry>& items,
                                 const std::function<std::optional<QJsonValue>(QStringView)>& open);

} // namespace tandry
