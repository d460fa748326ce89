#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// Data handed to a screen opened by route (a task's prompt for the new-session screen): kept in memory under
// a fresh id that goes into the route, and taken once by the screen.
QString storeTempData(const QJsonObject& data);
// The data kept under `id`, removed as it is read; nothing for an unknown id or a second read.
std::optional<QJsonObject> getTempData(const QString& id);

// Links a task to a session started for it through the installed call (installTaskLinker in task_links.h
// writes it into the task list); with none installed a link goes nowhere.
using TaskLinker = std::function<void(const QString& taskId, const QString& sessionId,
                                      const QString& taskTitle, const QString& title)>;
void setTaskLinker(TaskLinker linker);
void linkTaskToSession(const QString& taskId, const QString& sessionId, const QString& taskTitle,
                       const QString& title);

} // namespace tandry
