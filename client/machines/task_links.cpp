#include "machines/task_links.h"

#include "connection/kv_client.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "machines/hand_over.h"
#include "store/storage.h"
#include "sync/async_lock.h"
#include "sync/sync.h"

#include <QDateTime>
#include <exception>

namespace tandry {

namespace {

// Records the version the server gave the task's key, on the list as it is now.
void recordVersion(Storage& storage, const QString& key, qint64 version) {
    if (!storage.state().todoState)
        return;
    QJsonObject state = *storage.state().todoState;
    QJsonObject versions = state.value(QStringLiteral("versions")).toObject();
    versions.insert(key, double(version));
    state.insert(QStringLiteral("versions"), versions);
    storage.applyTodos(state);
}

} // namespace

TaskLinkWriter::TaskLinkWriter(Sync& sync, RestClient::Dependencies rest)
    : m_sync(sync)
    , m_rest(std::make_shared<const RestClient>(std::move(rest)))
    , m_lock(std::make_shared<AsyncLock>()) {
}

TaskLinkWriter::~TaskLinkWriter() = default;

QCoro::Task<> TaskLinkWriter::link(QString taskId, QString sessionId, QString title, qint64 now) {
    Storage& storage = m_sync.storage();
    if (!m_sync.credentials() || !m_sync.encryption() || !storage.state().todoState)
        co_return;
    QJsonObject state = *storage.state().todoState;
    QJsonObject todos = state.value(QStringLiteral("todos")).toObject();
    if (!todos.value(taskId).isObject())
        co_return;
    QJsonObject task = todos.value(taskId).toObject();
    QJsonObject links = task.value(QStringLiteral("linkedSessions")).toObject();
    links.insert(sessionId,
                 QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("linkedAt"), double(now)}});
    task.insert(QStringLiteral("linkedSessions"), links);
    task.insert(QStringLiteral("updatedAt"), double(now));
    todos.insert(taskId, task);
    state.insert(QStringLiteral("todos"), todos);
    storage.applyTodos(state);

    // From here on only the frame's own copies are used (the writer may go first); the engine is checked
    // after every wait. A write parked by a sign-out holds only this writer's lock, which goes with it.
    Sync& sync = m_sync;
    const std::shared_ptr<const RestClient> rest = m_rest;
    const std::shared_ptr<AsyncLock> lock = m_lock;
    const auto life = sync.lifetime();
    const AuthCredentials credentials = *sync.credentials();
    const QString key = QStringLiteral("todo.") + taskId;
    co_await whileAlive(life, lock->lock());
    try {
        // Read only for its version: the local record is written whole, the server's copy is not merged.
        const std::optional<KvEntry> current = co_await whileAlive(life, kvGet(*rest, credentials, key));
        if (const Encryption* encryption = sync.encryption()) {
            const QString sealed = encryption->encryptRaw(task);
            const qint64 written = co_await whileAlive(
                life, kvSet(*rest, credentials, key, sealed, current ? current->version : -1));
            recordVersion(sync.storage(), key, written);
        }
    } catch (const std::exception&) {
        // Dropped: the link shows locally until the list is loaded again.
    }
    lock->unlock();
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
