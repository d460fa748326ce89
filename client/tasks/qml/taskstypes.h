#pragma once

#include "tasks/tasks_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct TasksModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::TasksModel)
    QML_NAMED_ELEMENT(TasksModel)
};

} // namespace tandry
