#include "sync/task_writer.h"

#include "connection/kv_client.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "store/key_value_store.h"
#include "store/storage.h"
#include "sync/sync.h"
#include "sync/todo_changes.h"
#include "sync/todo_state.h"

#include <algorithm>
#include <stdexcept>

namespace tandry {

namespace {

QJsonObject currentList(const Storage& storage) {
    return storage.state().todoState.value_or(emptyTodoState());
}

// The server's answer on the list as it is now: the merged records, the orders and the written versions.
QJsonObject withWritten(QJsonObject state, const tasks::TodoWritePlan& plan,
                        const QHash<QString, qint64>& written) {
    QJsonObject todos = state.value("todos").toObject();
    QJsonObject versions = state.value("versions").toObject();
    QJsonArray undone = state.value("undoneOrder").toArray();
    QJsonArray done = state.value("doneOrder").toArray();
    for (auto it = plan.writes.begin(); it != plan.writes.end(); ++it) {
        const QString& key = it.key();
        const QString id = key.mid(5);
        if (key == tasks::kTodoIndexKey) {
            const tasks::TodoIndex index = tasks::TodoIndex::fromStored(it.value().value_or(QJsonValue()));
            undone = index.undone;
            done = index.done;
        } else if (!it.value()) {
            todos.remove(id);
            versions.remove(key);
            continue;
        } else if (todos.contains(id)) { // a task deleted here meanwhile stays deleted
            todos.insert(id, *it.value());
        }
        if (written.contains(key))
            versions.insert(key, double(written.value(key)));
    }
    for (auto it = plan.adopt.begin(); it != plan.adopt.end(); ++it) {
        if (it.value().value && todos.contains(it.key().mid(5)))
            todos.insert(it.key().mid(5), *it.value().value);
        versions.insert(it.key(), double(it.value().version));
    }
    state.insert("todos", todos);
    state.insert("versions", versions);
    return tasks::withTodoOrders(state, undone, done);
}

} // namespace

TaskWriter::TaskWriter(Sync& sync, KeyValueStore* store, SyncServices services, Backoff retry)
    : m_sync(sync)
    , m_store(store)
    , m_services(std::move(services))
    , m_retry(std::move(retry)) {
}

TaskWriter::~TaskWriter() = default;

TaskWriter::Entry* TaskWriter::find(const QString& key) {
    for (Entry& entry : m_entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void TaskWriter::show(const QJsonObject& state) {
    m_sync.storage().applyTodos(state);
}

QJsonObject TaskWriter::withKept(QJsonObject state) const {
    for (const Entry& entry : m_entries)
        state = tasks::withTodoOp(std::move(state), entry.op);
    return state;
}

bool TaskWriter::isUnsaved(const QString& taskId) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&taskId](const Entry& entry) { return entry.waiting && entry.op.id == taskId; });
}

// Sealed under the account's key: nothing of the task is on disk in the clear.
void TaskWriter::keep(const Entry& entry) {
    const Encryption* encryption = m_sync.encryption();
    if (!m_store || !encryption)
        return;
    m_store->set(entry.key, encryption->encryptRaw(QJsonObject{{"op", entry.op.toJson()}}));
    m_store->flush();
}

QCoro::Task<> TaskWriter::submit(tasks::TodoOp op) {
    const auto life = m_sync.lifetime();
    Entry entry;
    entry.key = QStringLiteral("%1").arg(m_nextKey++, 12, 10, QLatin1Char('0'));
    entry.op = std::move(op);
    // Behind a write that failed, or changes of an earlier run, it waits too.
    entry.waiting = m_stalled || std::any_of(m_entries.cbegin(), m_entries.cend(),
                                             [](const Entry& kept) { return kept.waiting; });
    keep(entry);
    m_entries.append(entry);
    entry.settled.reset(); // the entry holds its waiters; this frame must not (see below)
    show(tasks::withTodoOp(currentList(m_sync.storage()), entry.op));
    if (entry.waiting)
        emit m_sync.taskWritesChanged();
    run();
    const Entry* kept = find(entry.key);
    if (!kept || kept->waiting)
        co_return;
    // No copy of the entry's waiters stays in this frame: when the writer ends with the change still
    // unwritten, its waiters go and this frame unwinds instead of keeping them, and itself, alive.
    co_await whileAlive(life, kept->settled->wait());
}

void TaskWriter::restore() {
    if (!m_store)
        return;
    const Encryption* encryption = m_sync.encryption();
    QStringList keys = m_store->keys();
    std::sort(keys.begin(), keys.end());
    int unreadable = 0;
    for (const QString& key : std::as_const(keys)) {
        bool number = false;
        const qint64 at = key.toLongLong(&number);
        if (number)
            m_nextKey = std::max(m_nextKey, at + 1);
        if (find(key))
            continue;
        const auto opened =
            encryption ? encryption->decryptRaw(m_store->get(key).value_or(QString())) : std::nullopt;
        const auto op = opened ? tasks::TodoOp::fromJson(opened->toObject().value("op")) : std::nullopt;
        if (!number || !op) {
            ++unreadable; // another account's, or damaged: left as it is, never written
            continue;
        }
        Entry entry;
        entry.key = key;
        entry.op = *op;
        entry.waiting = true;
        m_entries.append(entry);
    }
    if (unreadable)
        m_services.log(
            QString::fromUtf8("📝 %1 kept task changes could not be read; left as they are").arg(unreadable));
    if (m_entries.isEmpty())
        return;
    m_services.log(
        QString::fromUtf8("📝 %1 task changes of an earlier run wait to be saved").arg(m_entries.size()));
    if (m_sync.storage().state().todoState)
        show(withKept(*m_sync.storage().state().todoState));
    emit m_sync.taskWritesChanged();
    run();
}

QCoro::Task<> TaskWriter::awaitWritten() {
    if (m_entries.isEmpty())
        co_return;
    co_await whileAlive(m_sync.lifetime(), m_drained.wait());
}

void TaskWriter::stalled() {
    m_stalled = true;
    // Released once the flags are set: a released caller may make the next change at once.
    QList<std::shared_ptr<Waiters>> released;
    for (Entry& entry : m_entries) {
        if (!entry.waiting)
            released.append(entry.settled);
        entry.waiting = true;
    }
    emit m_sync.taskWritesChanged();
    for (const auto& settled : std::as_const(released))
        settled->releaseAll();
}

QCoro::Task<> TaskWriter::run() {
    if (m_running)
        co_return;
    m_running = true;
    const auto life = m_sync.lifetime();
    try {
        // A change merges into the task as this device shows it: the list is there first.
        if (!m_sync.storage().state().todosLoaded)
            co_await whileAlive(life, m_sync.todosSync().awaitQueue());
        while (!m_entries.isEmpty() && m_sync.credentials() && m_sync.encryption()) {
            const Entry entry = m_entries.first();
            BackoffOptions options = m_retry.options();
            options.onError = [this, life](const std::exception& error, int failures) {
                if (!life.alive())
                    return;
                if (failures == 1)
                    m_services.log(QString::fromUtf8("📝 A task change waits to be saved: ") +
                                   QString::fromUtf8(error.what()));
                stalled();
            };
            const Backoff retry(options);
            const auto attempt = [this, entry] {
                return writeOnce(entry);
            };
            co_await retry(attempt);
        }
    } catch (const OwnerGone&) {
        co_return; // the engine ended, and this writer with it
    }
    m_running = false;
}

// One write of the oldest change: the keys read, the change merged into them and all written in one
// mutation with the versions just read. Another device's write in between has it merged anew. Throws when
// the server cannot be reached or does not take it.
QCoro::Task<> TaskWriter::writeOnce(Entry entry) {
    const auto life = m_sync.lifetime();
    if (!m_sync.credentials())
        throw std::runtime_error("signed out");
    const AuthCredentials credentials = *m_sync.credentials();
    const QStringList keys = entry.op.keys();
    for (int merge = 1;; ++merge) {
        const QList<KvEntry> entries =
            co_await whileAlive(life, kvBulkGet(*m_services.runnerRest, credentials, keys));
        const Encryption* encryption = m_sync.encryption();
        if (!encryption)
            throw std::runtime_error("signed out");
        tasks::ServerCopies copies;
        for (const QString& key : keys)
            copies.insert(key, tasks::ServerCopy{});
        for (const KvEntry& kv : entries)
            copies.insert(kv.key, tasks::ServerCopy{kv.version, encryption->decryptRaw(kv.value)});
        const QJsonObject local =
            currentList(m_sync.storage()).value("todos").toObject().value(entry.op.id).toObject();
        const tasks::TodoWritePlan plan = tasks::planTodoOp(entry.op, copies, local);
        QList<KvMutation> mutations;
        for (auto it = plan.writes.begin(); it != plan.writes.end(); ++it) {
            const std::optional<QString> sealed =
                it.value() ? std::optional(encryption->encryptRaw(*it.value())) : std::nullopt;
            mutations.append(KvMutation{it.key(), sealed, copies.value(it.key()).version});
        }
        const QJsonObject answer =
            co_await whileAlive(life, kvMutate(*m_services.runnerRest, credentials, mutations));
        if (answer.value("success").toBool()) {
            QHash<QString, qint64> versions;
            for (const auto& value : answer.value("results").toArray()) {
                const QJsonObject result = value.toObject();
                versions.insert(result.value("key").toString(), qint64(result.value("version").toDouble()));
            }
            written(entry.key, plan, versions);
            co_return;
        }
        if (merge >= kMaxMerges) {
            // Another device keeps writing first: the list is read whole, and the change tried again later.
            co_await whileAlive(life, m_sync.initializeTodoSync());
            throw std::runtime_error("the task list keeps changing on the server");
        }
    }
}

void TaskWriter::written(const QString& key, const tasks::TodoWritePlan& plan,
                         const QHash<QString, qint64>& versions) {
    const Entry* entry = find(key);
    if (!entry)
        return;
    const bool wasWaiting = entry->waiting;
    const std::shared_ptr<Waiters> settled = entry->settled;
    m_entries.removeIf([&key](const Entry& kept) { return kept.key == key; });
    if (m_store && m_store->get(key)) {
        m_store->remove(key);
        m_store->flush();
    }
    m_stalled = false;
    // Before the list has loaded there is nothing to put it on: the load brings it.
    if (const auto& state = m_sync.storage().state().todoState)
        show(withKept(withWritten(*state, plan, versions)));
    if (wasWaiting)
        emit m_sync.taskWritesChanged();
    settled->releaseAll();
    if (m_entries.isEmpty())
        m_drained.releaseAll();
}

} // namespace tandry
