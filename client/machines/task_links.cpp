/*
 * Connects task linking to one engine at a time through a process-wide writer, which a later
 * install replaces. The installed linker looks the writer up on each call and stamps the link with
 * the current time; removal does nothing unless the given engine is the writer's own.
 */
#include "machines/task_links.h"

#include "machines/hand_over.h"
#include "tasks/task_list.h"

#include <QDateTime>

namespace tandry {

TaskLinkWriter::TaskLinkWriter(Sync& sync, RestClient::Dependencies)
    : m_sync(sync) {
}

TaskLinkWriter::~TaskLinkWriter() = default;

QCoro::Task<> TaskLinkWriter::link(QString taskId, QString sessionId, QString title, qint64 now) {
    // The list lives in the coroutine's frame, so it lasts until the awaited write ends.
    tasks::TaskList list(m_sync, tasks::TaskList::Dependencies{[now] { return now; }, {}});
    co_await list.linkTaskToSession(taskId, sessionId, title);
}

namespace {
std::shared_ptr<TaskLinkWriter>& installedWriter() {
    static std::shared_ptr<TaskLinkWriter> writer;
    return writer;
}
} // namespace

void installTaskLinker(Sync& sync, RestClient::Dependencies rest) {
    installedWriter() = std::make_shared<TaskLinkWriter>(sync, std::move(rest));
    setTaskLinker([](const QString& taskId, const QString& sessionId, const QString&, const QString& title) {
        if (const std::shared_ptr<TaskLinkWriter> writer = installedWriter())
            writer->link(taskId, sessionId, title, QDateTime::currentMSecsSinceEpoch());
    });
}

void removeTaskLinker(const Sync& sync) {
    if (!installedWriter() || !installedWriter()->writesFor(sync))
        return;
    setTaskLinker({});
    installedWriter().reset();
}

} // namespace tandry
