#pragma once

#include <QJsonObject>
#include <QString>

namespace tandry::tasks {

// ASCII letters, digits, underscores and hyphens kept, every Unicode space as a space; split at runs of
// spaces, underscores and hyphens; joined in camel case ("Fix the log-in page" -> "fixTheLogInPage").
QString toCamelCase(const QString& text);

// The requirements-clarification prompt, with the placeholders {{taskFile}} and {{task}}.
extern const QString clarifyPrompt;

// ".dev/tasks/<camelCase>.md", "untitledTask" when nothing is left of the title.
QString clarifyTaskFile(const QString& title);
QString workOnTaskPrompt(const QString& title);
QString clarifyTaskPrompt(const QString& title);
// What the new-session screen is handed: {prompt, agentType, taskId, taskTitle}.
QJsonObject handOffData(const QString& prompt, const QString& taskId, const QString& title);

} // namespace tandry::tasks
