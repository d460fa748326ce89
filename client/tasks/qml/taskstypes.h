/*
 * Exposes the two task models to QML under their own names, through foreign wrappers that keep QML
 * registration out of the model classes.
 */
#pragma once

#include "tasks/new_task_model.h"
#include "tasks/tasks_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct TasksModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::TasksModel)
    QML_NAMED_ELEMENT(TasksModel)
};

struct NewTaskModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::NewTaskModel)
    QML_NAMED_ELEMENT(NewTaskModel)
};

} // namespace tandry
