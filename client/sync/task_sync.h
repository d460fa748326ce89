#pragma once

#include "sync/sync_services.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

namespace tandry {

class RestClient;
class Sync;

// The task list: every task and the order of the open and completed lists live sealed in the account's
// key-value store under "todo." keys. This loads them whole into the store and applies the realtime changes
// of those keys.
class TaskSync {
public:
    TaskSync(Sync& sync, SyncServices services);

    // A load a caller waits for (retried inside); one that fails applies the empty list.
    QCoro::Task<> initialize();
    // The tasks runner's load: one attempt; a failure is logged and leaves the list shown as it was.
    QCoro::Task<> refresh();
    // The "todo." entries of a key-value batch update; before the first load, the whole list is read.
    void applyChanges(const QJsonArray& changes);

private:
    QCoro::Task<QJsonObject> fetchTodos(const RestClient& client);

    Sync& m_sync;
    SyncServices m_services;
};

} // namespace tandry
