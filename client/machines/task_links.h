#pragma once

#include "connection/rest_client.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace tandry {

class Sync;

// Writes the links from tasks to the sessions started for them into the task list, which lives sealed in
// the account's key-value store, through the task list's own writes and lock.
class TaskLinkWriter {
public:
    TaskLinkWriter(Sync& sync, RestClient::Dependencies rest);
    ~TaskLinkWriter();

    // Adds `sessionId` -> {title, linkedAt} to the task's links: shown in the store at once, then merged
    // into the server's copy of the task. Signed out, or a task the list does not hold: nothing.
    QCoro::Task<> link(QString taskId, QString sessionId, QString title, qint64 now);
    bool writesFor(const Sync& sync) const { return &m_sync == &sync; }

private:
    Sync& m_sync;
};

// Makes the new-session screen's task links go through a writer of this engine, until the engine's
// `removeTaskLinker` (which leaves a writer of another engine in place).
void installTaskLinker(Sync& sync, RestClient::Dependencies rest);
void removeTaskLinker(const Sync& sync);

} // namespace tandry
