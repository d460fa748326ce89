#include "store/known_tools.h"

#include <QSet>

namespace tandry {

bool isMutableTool(const QString& name) {
    static const QSet<QString> readOnly = {
        "Glob",         "Grep",           "LS",        "mcp__tandry__ask_user",
        "ExitPlanMode", "exit_plan_mode", "Read",      "WebFetch",
        "NotebookRead", "TodoWrite",      "WebSearch", "CodexReasoning",
        "CodexPatch",   "CodexDiff"};
    return !readOnly.contains(name);
}

} // namespace tandry
