/*
 * Maps exact, case-sensitive tool names to view component names through two independent constant
 * tables, each built on the first call of its function. A name absent from a table yields a null
 * QString; "Bash" has a full view but no card view.
 */
#include "tools/tool_view_registry.h"

#include <QHash>

namespace tandry {

QString getToolViewComponent(const QString& toolName) {
    static const QHash<QString, QString> registry{
        {"Edit", "EditView"},
        {"MultiEdit", "MultiEditView"},
        {"Write", "WriteView"},
        {"TodoWrite", "TodoView"},
        {"ExitPlanMode", "ExitPlanToolView"},
        {"exit_plan_mode", "ExitPlanToolView"},
        {"Task", "TaskView"},
        {"CodexDiff", "CodexDiffView"},
    };
    return registry.value(toolName);
}

QString getToolFullViewComponent(const QString& toolName) {
    static const QHash<QString, QString> registry{
        {"Edit", "EditViewFull"},
        {"MultiEdit", "MultiEditViewFull"},
        {"Bash", "BashViewFull"},
    };
    return registry.value(toolName);
}

} // namespace tandry
