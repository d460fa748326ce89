#include "tasks_fixture.h"

#include "connection/kv_client.h"
#include "encryption/encryption.h"
#include "tasks/task_list.h"

#include <QTest>

namespace tandry::testing {

TasksFixture::TasksFixture() {
    if (!m_client || !m_client->restoreConnected())
        return;
    if (!QTest::qWaitFor([this] { return m_client->storage->state().todosLoaded; }, 10000))
        return;
    tasks::TaskList list(*m_client->sync);
    for (const char* title : {"Write the release notes", "Fix the flaky login test", "Review the API draft",
                              "Book the team offsite"})
        m_taskIds.append(await(list.addTodo(tasks::NewTodo::titled(QString::fromUtf8(title)))));
    await(list.linkTaskToSession(m_taskIds[1], QStringLiteral("s-demo"),
                                 QStringLiteral("Work on: Fix the flaky login test")));
    await(list.toggleTodo(m_taskIds[3]));
    m_ready = true;
}

QString TasksFixture::serverTitle(const QString& id) {
    const std::optional<KvEntry> entry = await(
        kvGet(m_client->sync->restClient(), *m_client->sync->credentials(), QStringLiteral("todo.") + id));
    if (!entry)
        return {};
    return m_client->sync->encryption()
        ->decryptRaw(entry->value)
        .value_or(QJsonValue())
        .toObject()
        .value("title")
        .toString();
}

} // namespace tandry::testing
