#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

#include <memory>

namespace tandry::testing {

// A second signed-in client, of an account of its own, whose task writes the server never takes: one change
// of its task was made while they were held and the program restarted, so it waits, kept, not yet saved.
class OfflineTasksClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sync READ sync CONSTANT)
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QString taskId MEMBER m_taskId CONSTANT)

public:
    // `owner` keeps it out of the QML engine's hands (an object without a parent that QML receives is QML's).
    OfflineTasksClient(StandIn& standIn, QObject* owner);
    ~OfflineTasksClient() override;
    QObject* sync() const;
    QObject* navigator() { return &m_routes; }
    bool ready() const { return !m_taskId.isEmpty(); }

private:
    std::unique_ptr<SyncHarness> m_client;
    RouteRecorder m_routes;
    QString m_taskId;
};

// The application root as the task screens see it, signed in to the stand-in with three open tasks (the
// second with a linked session) and one done, and one machine with a folder under git and one not.
class TasksFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QStringList taskIds MEMBER m_taskIds CONSTANT)
    Q_PROPERTY(QString machineId MEMBER m_machineId CONSTANT)
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)

public:
    TasksFixture();
    QObject* navigator() { return &m_routes; }
    // The title of task `id` as the server holds it ("" when it has none).
    Q_INVOKABLE QString serverTitle(const QString& id);
    // Task `id` as the server holds it ({} when it has none).
    Q_INVOKABLE QVariantMap serverTask(const QString& id);
    // The id of the task this client holds with `title` ("" when none).
    Q_INVOKABLE QString taskTitled(const QString& title) const;
    // The client whose task change waits for the server (made on first use; null without the stand-in).
    Q_INVOKABLE QObject* offlineClient();

private:
    RouteRecorder m_routes;
    QStringList m_taskIds;
    QString m_machineId;
    QString m_home;
    std::unique_ptr<OfflineTasksClient> m_offline; // ends before the stand-in it uses
};

} // namespace tandry::testing
