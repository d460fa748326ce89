// The task list: every task and the order of the open and completed lists live sealed in the account's
// key-value store under "todo." keys; this loads them whole into the store.

#include "connection/rest_client.h"
#include "encryption/encryption.h"
#include "store/storage.h"
#include "sync/abandon.h"
#include "sync/sync.h"
#include "sync/todo_state.h"

#include <exception>

namespace tandry {

namespace {
// One page of the list call; tasks beyond it are not loaded.
constexpr int kTodoListLimit = 1000;
} // namespace

QCoro::Task<QJsonObject> Sync::fetchTodos(const RestClient& client) {
    const QList<KvEntry> items = co_await whileAlive(
        m_alive, kvList(client, *m_credentials, KvListOptions{QStringLiteral("todo."), kTodoListLimit}));
    co_return todoStateFromEntries(items,
                                   [this](QStringView sealed) { return m_encryption->decryptRaw(sealed); });
}

QCoro::Task<> Sync::initializeTodoSync() {
    if (!m_credentials || !m_encryption)
        co_return;
    QJsonObject state;
    try {
        state = co_await fetchTodos(*m_rest);
    } catch (const std::exception&) {
        state = emptyTodoState();
    }
    m_deps.storage->applyTodos(state);
}

// The runner's load: one attempt per run. A failed load is logged and leaves the list shown as it was; the
// runner tries again (an empty list in its place would look like every task was gone).
QCoro::Task<> Sync::refreshTodos() {
    if (!m_credentials || !m_encryption)
        co_return;
    QJsonObject state;
    try {
        state = co_await fetchTodos(*m_runnerRest);
    } catch (const std::exception& error) {
        log(QString::fromUtf8("📝 Failed to fetch todos: ") + QString::fromUtf8(error.what()));
        throw;
    }
    m_deps.storage->applyTodos(state);
}

} // namespace tandry
