#pragma once

#include "store/known_tools.h"
#include "store/message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What each tool view shows, worked out from the call; the views only draw it.
namespace tandry {

struct DiffTexts {
    QString oldText;
    QString newText;
    bool operator==(const DiffTexts&) const = default;
};

// "Edit": the old and new strings without their shared indentation and blank edges.
DiffTexts editTexts(const ToolCall& tool);

struct EditPart {
    QString oldText;
    QString newText;
    bool replaceAll = false;
    QString heading; // "Edit 1 of 3"
    bool operator==(const EditPart&) const = default;
};
// "MultiEdit": each edit, trimmed like an Edit, with its heading for the full view.
QList<EditPart> multiEditParts(const ToolCall& tool);

// "Write": the new file's text, or "<no contents>" when the call gave none.
QString writeContent(const ToolCall& tool);

struct TodoLine {
    QString content;
    QString status; // "pending", "in_progress" or "completed"
    QString mark;   // "☑ " when completed, else "☐ "
    QString colour; // "#34C759" completed, "#007AFF" in progress, "#666" pending
    bool struck = false;
    bool operator==(const TodoLine&) const = default;
};
// "TodoWrite": the result's new list when it has one, else the input's.
QList<TodoLine> todoLines(const ToolCall& tool);

// "ExitPlanMode": the plan's markdown, or "<empty>".
QString planText(const ToolCall& tool);

struct TaskRow {
    QString title;
    QString state; // "running", "completed" or "error"
    bool operator==(const TaskRow&) const = default;
};
struct TaskSummary {
    QList<TaskRow> rows; // the last three sub-calls
    int moreCount = 0;   // the others
    QString moreText;    // "+2 more tools"; empty when there are none
};
// "Task": the sub-agent's latest calls from the call's child messages.
TaskSummary taskSummary(const QJsonArray& children, const ToolMetadata& metadata);
QString subCallTitle(const ToolCall& call, const ToolMetadata& metadata);

// A terminal command's streams; an absent one was not given.
struct CommandStreams {
    std::optional<QString> standardOutput;
    std::optional<QString> standardError;
    std::optional<QString> error;
    bool operator==(const CommandStreams&) const = default;
};
// "Bash", full view: the output, error output and error of the call's result.
CommandStreams bashStreams(const ToolCall& tool);
QString bashCommand(const ToolCall& tool);

// The lines of a command block below its command.
struct CommandLines {
    QString standardOutput; // empty: not shown
    QString standardError;  // empty: not shown
    QString error;          // empty: not shown
    QString emptyOutput;    // "[Command completed with no output]" or empty
    QString commandSuffix;  // "\n---\n" + output, appended to the command, when only an output was given
    bool operator==(const CommandLines&) const = default;
};
CommandLines commandLines(const CommandStreams& streams, const std::optional<QString>& output,
                          bool hideEmptyOutput);

// Everything a view draws, as one map for QML: the view's name ("view") and its fields. `messages` are the
// call's child messages. An unknown view gives just its name.
QJsonObject toolViewContent(const QString& view, const QJsonObject& toolMap, const QJsonValue& metadata,
                            const QJsonArray& messages);

} // namespace tandry
