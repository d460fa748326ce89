/*
 * Holds one process-wide linker: setTaskLinker replaces it, an empty one uninstalls it, and
 * linkTaskToSession forwards its arguments unchanged when one is set.
 */
#include "machines/hand_over.h"

namespace tandry {

namespace {

TaskLinker& installedLinker() {
    static TaskLinker linker;
    return linker;
}

} // namespace

void setTaskLinker(TaskLinker linker) {
    installedLinker() = std::move(linker);
}

void linkTaskToSession(const QString& taskId, const QString& sessionId, const QString& taskTitle,
                       const QString& title) {
    if (installedLinker())
        installedLinker()(taskId, sessionId, taskTitle, title);
}

} // namespace tandry
