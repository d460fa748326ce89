#pragma once

#include "route_recorder.h"
#include "standin_screen_fixture.h"

namespace tandry::testing {

// The application root as the task screens see it, signed in to the stand-in with three open tasks (the
// second with a linked session) and one done.
class TasksFixture : public StandInScreenFixture {
    Q_OBJECT
    Q_PROPERTY(QObject* navigator READ navigator CONSTANT)
    Q_PROPERTY(QStringList taskIds MEMBER m_taskIds CONSTANT)

public:
    TasksFixture();
    QObject* navigator() { return &m_routes; }
    // The title of task `id` as the server holds it ("" when it has none).
    Q_INVOKABLE QString serverTitle(const QString& id);

private:
    RouteRecorder m_routes;
    QStringList m_taskIds;
};

} // namespace tandry::testing
