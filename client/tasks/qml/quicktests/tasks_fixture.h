#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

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

private:
    RouteRecorder m_routes;
    QStringList m_taskIds;
    QString m_machineId;
    QString m_home;
};

} // namespace tandry::testing
