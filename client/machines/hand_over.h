#pragma once

#include "tasks/hand_off.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// Links a task to a session started for it through the installed call (installTaskLinker in task_links.h
// writes it into the task list); with none installed a link goes nowhere.
using TaskLinker = std::function<void(const QString& taskId, const QString& sessionId,
                                      const QString& taskTitle, const QString& title)>;
void setTaskLinker(TaskLinker linker);
void linkTaskToSession(const QString& taskId, const QString& sessionId, const QString& taskTitle,
                       const QString& title);

} // namespace tandry
