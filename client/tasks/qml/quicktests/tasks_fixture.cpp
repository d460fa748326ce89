#include "tasks_fixture.h"

#include "connection/kv_client.h"
#include "encryption/encryption.h"
#include "tasks/task_list.h"

#include <QJsonArray>
#include <QTest>

namespace tandry::testing {

TasksFixture::TasksFixture() {
    if (!m_client)
        return;
    const QJsonObject machine =
        m_client
            ->control(
                "POST", "/machines",
                QJsonObject{{"metadata", QJsonObject{{"host", "atlas.local"}, {"displayName", "Atlas"}}}})
            .toObject();
    m_machineId = machine.value("id").toString();
    m_home = machine.value("root").toString();
    // The first session has a branch and a remote, so its folder is offered as a git one; the
    // second has neither.
    m_client->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId},
                                  {"folder", "projects/api"},
                                  {"metadata", QJsonObject{{"gitBranch", "main"}, {"gitRemote", "origin"}}}});
    m_client->control("POST", "/sessions",
                      QJsonObject{{"machineId", m_machineId}, {"folder", "projects/notes"}});
    if (!m_client->restoreConnected())
        return;
    // Tasks are added only once the server's list has loaded; on a timeout the constructor stops
    // and m_ready stays false.
    if (!QTest::qWaitFor([this] { return m_client->storage->state().todosLoaded; }, 10000))
        return;
    tasks::TaskList list(*m_client->sync);
    // Each add is awaited, so m_taskIds follows the order of the titles: index 1 is the login
    // test, linked below, and index 3 the offsite, toggled to done.
    for (const char* title : {"Write the release notes", "Fix the flaky login test", "Review the API draft",
                              "Book the team offsite"})
        m_taskIds.append(await(list.addTodo(tasks::NewTodo::titled(QString::fromUtf8(title)))));
    await(list.linkTaskToSession(m_taskIds[1], QStringLiteral("s-demo"),
                                 QStringLiteral("Work on: Fix the flaky login test")));
    await(list.toggleTodo(m_taskIds[3]));
    // Set last, so offlineClient() makes no second client for a fixture that is only partly set
    // up.
    m_ready = true;
}

QString TasksFixture::serverTitle(const QString& id) {
    return serverTask(id).value("title").toString();
}

QVariantMap TasksFixture::serverTask(const QString& id) {
    // This asks the server directly and decrypts the answer, bypassing the local store. A value
    // that cannot be decrypted gives an empty map, as a missing one does.
    const std::optional<KvEntry> entry = await(
        kvGet(m_client->sync->restClient(), *m_client->sync->credentials(), QStringLiteral("todo.") + id));
    if (!entry)
        return {};
    return m_client->sync->encryption()
        ->decryptRaw(entry->value)
        .value_or(QJsonValue())
        .toObject()
        .toVariantMap();
}

} // namespace tandry::testing

namespace tandry::testing {

QString TasksFixture::taskTitled(const QString& title) const {
    const QJsonObject todos =
        m_client->storage->state().todoState.value_or(QJsonObject()).value("todos").toObject();
    // QJsonObject iterates in key order, so of several tasks with the same title the one with the
    // lowest id is returned.
    for (auto it = todos.begin(); it != todos.end(); ++it) {
        if (it.value().toObject().value("title").toString() == title)
            return it.key();
    }
    return {};
}

} // namespace tandry::testing

namespace tandry::testing {

OfflineTasksClient::OfflineTasksClient(StandIn& standIn, QObject* owner)
    : QObject(owner)
    , m_client(std::make_unique<SyncHarness>(standIn, standIn.createAccount())) {
    if (!m_client->restoreConnected() ||
        !QTest::qWaitFor([this] { return m_client->storage->state().todosLoaded; }, 10000))
        return;
    const QString id =
        await(tasks::TaskList(*m_client->sync).addTodo(tasks::NewTodo::titled("Call the plumber")));
    // Offline: the change is shown and kept, and still waits once the program has started again.
    m_client->control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray{"/v1/kv/bulk"}}});
    // Not awaited: the bulk write is held, and the point is to restart while the change is still
    // waiting.
    tasks::TaskList(*m_client->sync).updateTodoTitle(id, QStringLiteral("Call the plumber before Friday"));
    m_client->restart();
    if (!m_client->restoreConnected() ||
        !QTest::qWaitFor([this, id] { return m_client->sync->isTaskUnsaved(id); }, 10000))
        return;
    // Set only after the restarted client reports the task as unsaved, which is what ready()
    // relies on.
    m_taskId = id;
}

OfflineTasksClient::~OfflineTasksClient() {
    m_client->control("PUT", "/rest-holds", QJsonObject{{"prefixes", QJsonArray()}});
}

QObject* OfflineTasksClient::sync() const {
    return m_client->sync.get();
}

QObject* TasksFixture::offlineClient() {
    if (!m_offline && m_ready) {
        // Made once and then kept, even if it did not come up; later calls return the same object.
        m_offline = std::make_unique<OfflineTasksClient>(m_standIn, this);
        if (!m_offline->ready())
            qWarning("the offline client did not come up");
    }
    return m_offline.get();
}

} // namespace tandry::testing
