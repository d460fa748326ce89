#pragma once

#include "connection/backoff.h"
#include "sync/sync_services.h"
#include "sync/todo_ops.h"
#include "sync/waiters.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <memory>

namespace tandry {

class KeyValueStore;
class Sync;

// The task list's outbox. Every change shows in the store at once and is kept on this device, sealed, until
// the server holds it, so that neither a write the server could not take (offline, a server error) nor a
// restart loses it. Changes are written one at a time in the order made, each merged into the server's
// current copies with the versions just read; a failed write is tried again until it goes. Whatever list
// the server gives (a load, another device's change) is shown with the kept changes on top.
class TaskWriter {
public:
    // `store` (null: kept in memory only) must outlive this object.
    TaskWriter(Sync& sync, KeyValueStore* store, SyncServices services, Backoff retry);
    ~TaskWriter();
    TaskWriter(const TaskWriter&) = delete;
    TaskWriter& operator=(const TaskWriter&) = delete;

    // Shows the change, keeps it and has it written after those before it. Resolves once it is written or
    // once it waits for the server (isUnsaved() then says so).
    QCoro::Task<> submit(tasks::TodoOp op);
    // At start: the changes an earlier run kept. They wait, shown on top of the list once it loads, and are
    // written once it has loaded.
    void restore();
    // The list with every kept change on top.
    QJsonObject withKept(QJsonObject state) const;
    // Whether a change of the task waits for the server after a write that failed (or an earlier run).
    bool isUnsaved(const QString& taskId) const;
    int keptCount() const { return int(m_entries.size()); }
    // Resolves once every kept change is written.
    QCoro::Task<> awaitWritten();

    // How often a write that another device's write overtook is merged anew before the list is read whole.
    static constexpr int kMaxMerges = 5;

private:
    struct Entry {
        QString key; // in the store; keys sort in the order the changes were made
        tasks::TodoOp op;
        bool waiting = false;
        std::shared_ptr<Waiters> settled = std::make_shared<Waiters>();
    };

    QCoro::Task<> run();
    QCoro::Task<> writeOnce(Entry entry);
    void keep(const Entry& entry);
    void written(const QString& key, const tasks::TodoWritePlan& plan,
                 const QHash<QString, qint64>& versions);
    void stalled();
    void show(const QJsonObject& state);
    Entry* find(const QString& key);

    Sync& m_sync;
    KeyValueStore* m_store;
    SyncServices m_services;
    Backoff m_retry;
    QList<Entry> m_entries; // oldest first
    qint64 m_nextKey = 1;
    bool m_running = false;
    bool m_stalled = false; // the last write failed: what follows waits behind it
    Waiters m_drained;
};

} // namespace tandry
