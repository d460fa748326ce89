#pragma once

#include "connection/rest_client.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace tandry {

class AsyncLock;
class Sync;

// Writes the links from tasks to the sessions started for them into the task list, which lives sealed in
// the account's key-value store.
class TaskLinkWriter {
public:
    TaskLinkWriter(Sync& sync, RestClient::Dependencies rest);
    ~TaskLinkWriter();

    // Adds `sessionId` -> {title, linkedAt} to the task's links: shown in the store at once, then the whole
    // task written back with the server's current version. Signed out, or a task the list does not hold:
    // nothing. A failed or conflicting write is dropped; the local link stays until the list loads again.
    QCoro::Task<> link(QString taskId, QString sessionId, QString title, qint64 now);
    bool writesFor(const Sync& sync) const { return &m_sync == &sync; }

private:
    // Shared with the writes on their way, which may outlive the writer.
    Sync& m_sync;
    std::shared_ptr<const RestClient> m_rest;
    std::shared_ptr<AsyncLock> m_lock; // the writes of the task list, one at a time in arrival order
};

// Makes the new-session screen's task links go through a writer of this engine, until the engine's
// `removeTaskLinker` (which leaves a writer of another engine in place).
void installTaskLinker(Sync& sync, RestClient::Dependencies rest);
void removeTaskLinker(const Sync& sync);

} // namespace tandry
