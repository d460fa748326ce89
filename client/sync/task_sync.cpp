#include "sync/task_sync.h"

#include "connection/life_guard.h"
#include "connection/rest_client.h"
#include "encryption/encryption.h"
#include "store/storage.h"
#include "sync/kv_pages.h"
#include "sync/sync.h"
#include "sync/task_writer.h"
#include "sync/todo_changes.h"
#include "sync/todo_state.h"

#include <QJsonArray>
#include <exception>

namespace tandry {

namespace {
// One page of the list call; a full page is read on in narrower pages, so no task is left out.
constexpr int kTodoListLimit = 1000;
} // namespace

TaskSync::TaskSync(Sync& sync, SyncServices services)
    : m_sync(sync)
    , m_services(std::move(services)) {
}

QCoro::Task<QJsonObject> TaskSync::fetchTodos(const RestClient& client) {
    const QString prefix = QStringLiteral("todo.");
    const QList<KvEntry> items = co_await whileAlive(
        m_sync.lifetime(), kvListAll(client, *m_sync.credentials(), prefix, kTodoListLimit));
    co_return todoStateFromEntries(
        items, [this](QStringView sealed) { return m_sync.encryption()->decryptRaw(sealed); });
}

QCoro::Task<> TaskSync::initialize() {
    if (!m_sync.credentials() || !m_sync.encryption())
        co_return;
    QJsonObject state;
    try {
        state = co_await fetchTodos(*m_services.rest);
    } catch (const std::exception&) {
        state = emptyTodoState();
    }
    m_sync.storage().applyTodos(m_sync.taskWriter().withKept(state));
}

// The runner's load: one attempt per run. A failed load is logged and leaves the list shown as it was; the
// runner tries again (an empty list in its place would look like every task was gone).
QCoro::Task<> TaskSync::refresh() {
    if (!m_sync.credentials() || !m_sync.encryption())
        co_return;
    QJsonObject state;
    try {
        state = co_await fetchTodos(*m_services.runnerRest);
    } catch (const std::exception& error) {
        m_services.log(QString::fromUtf8("📝 Failed to fetch todos: ") + QString::fromUtf8(error.what()));
        throw;
    }
    m_sync.storage().applyTodos(m_sync.taskWriter().withKept(state));
}

void TaskSync::applyChanges(const QJsonArray& changes) {
    if (!m_sync.credentials() || !m_sync.encryption())
        return;
    const auto& stored = m_sync.storage().state().todoState;
    if (!stored) {
        m_sync.todosSync().invalidate(); // not loaded yet: read the whole list
        return;
    }
    QJsonObject todos = stored->value("todos").toObject();
    QJsonObject versions = stored->value("versions").toObject();
    QJsonArray undone = stored->value("undoneOrder").toArray();
    QJsonArray done = stored->value("doneOrder").toArray();
    for (const auto& value : changes) {
        const QJsonObject change = value.toObject();
        const QString key = change.value("key").toString();
        versions.insert(key, change.value("version"));
        const QString id = key.mid(5);
        if (change.value("value").isNull()) {
            if (key != u"todo.index") {
                todos.remove(id);
                undone = tasks::withoutId(undone, id);
                done = tasks::withoutId(done, id);
            }
            continue;
        }
        const auto opened = m_sync.encryption()->decryptRaw(change.value("value").toString());
        if (!opened)
            continue;
        if (key == u"todo.index") {
            undone = opened->toObject().value("undoneOrder").toArray();
            done = opened->toObject().value("completedOrder").toArray();
        } else if (!id.isEmpty() && id != u"index") {
            todos.insert(id, *opened);
        }
    }
    // Changes this device has not written yet stay on top of the other device's.
    m_sync.storage().applyTodos(m_sync.taskWriter().withKept(
        QJsonObject{{"todos", todos}, {"undoneOrder", undone}, {"doneOrder", done}, {"versions", versions}}));
}

} // namespace tandry
