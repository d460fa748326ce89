/*
 * Holds the form state of a new task and turns it into a task through TaskList. Each setter that
 * changes a value writes all three fields to the account's typed draft before it signals, and
 * attaching an engine reads that draft back. The machine and folder choices are computed from the
 * engine's store at each read, so the model only relays the store's change signals as
 * optionsChanged. Without an engine the lists are empty and add() refuses.
 */
#include "tasks/new_task_model.h"

#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/sync.h"
#include "tasks/task_list.h"
#include "tasks/task_project.h"

#include <QDateTime>

namespace tandry {

namespace {
const QString kDraftKey = QStringLiteral("new-task");
} // namespace

NewTaskModel::NewTaskModel(QObject* parent)
    : QObject(parent) {
}

void NewTaskModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine's connections go first; otherwise its store would keep refreshing a model
    // that now shows another account.
    for (const auto& watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_sync = engine;
    if (m_sync) {
        const Storage* storage = &m_sync->storage();
        for (auto signal : {&Storage::machinesChanged, &Storage::sessionsChanged, &Storage::settingsChanged})
            m_watches.append(connect(storage, signal, this, &NewTaskModel::optionsChanged));
    }
    // The draft is restored before optionsChanged, so that views rereading recentPaths and
    // machineTitle already see the restored machine.
    restoreDraft();
    emit syncChanged();
    emit optionsChanged();
}

QString NewTaskModel::account() const {
    return m_sync ? m_sync->anonID() : QString();
}

void NewTaskModel::restoreDraft() {
    const auto draft = m_sync ? typedDraft(account(), kDraftKey) : std::nullopt;
    if (!draft)
        return;
    // The members are set directly, not through the setters: setMachineId would clear the path and
    // write a half-restored draft back.
    m_title = draft->value("title").toString();
    m_machineId = draft->value("machineId").toString();
    m_path = draft->value("path").toString();
    emit inputChanged();
}

void NewTaskModel::keepDraft() {
    if (!m_sync)
        return;
    // Once all three fields are empty the draft is removed rather than stored as an empty one.
    if (m_title.isEmpty() && m_machineId.isEmpty() && m_path.isEmpty())
        dropTypedDraft(account(), kDraftKey);
    else
        keepTypedDraft(account(), kDraftKey,
                       QJsonObject{{"title", m_title}, {"machineId", m_machineId}, {"path", m_path}});
}

void NewTaskModel::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    keepDraft();
    emit inputChanged();
}

void NewTaskModel::setMachineId(const QString& id) {
    if (id == m_machineId)
        return;
    m_machineId = id;
    // A folder belongs to one machine, so it is cleared before the draft is written; the draft
    // never pairs the new machine with the old folder.
    m_path.clear();
    keepDraft();
    emit inputChanged();
    // machineTitle and recentPaths depend on the machine but notify through optionsChanged, so
    // inputChanged alone would leave them stale.
    emit optionsChanged();
}

void NewTaskModel::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    keepDraft();
    emit inputChanged();
}

QString NewTaskModel::machineTitle() const {
    if (!m_sync || m_machineId.isEmpty())
        return {};
    const auto& machines = m_sync->storage().state().machines;
    const auto found = machines.constFind(m_machineId);
    // A machine the store does not hold, perhaps one named by an old draft, is shown by its id.
    return found == machines.constEnd() ? m_machineId : tasks::machineTitle(*found);
}

QVariantList NewTaskModel::machines() const {
    QVariantList rows;
    if (!m_sync)
        return rows;
    for (const QJsonObject& machine : m_sync->storage().allMachines())
        rows.append(
            QVariantMap{{"id", machine.value("id").toString()}, {"title", tasks::machineTitle(machine)}});
    return rows;
}

QVariantList NewTaskModel::recentPaths() const {
    QVariantList rows;
    if (!m_sync || m_machineId.isEmpty())
        return rows;
    const auto& state = m_sync->storage().state();
    const auto candidates =
        tasks::recentPathCandidates(m_machineId, state.settings.value("recentMachinePaths"), state.sessions,
                                    double(m_sync->storage().now()));
    for (const tasks::PathCandidate& candidate : candidates.mid(0, kRecentPathCount))
        rows.append(QVariantMap{
            {"path", candidate.path},
            {"subtitle", candidate.isGit() ? candidate.branch + QStringLiteral(" • Git") : QString()},
            {"git", candidate.isGit()}});
    return rows;
}

bool NewTaskModel::add() {
    if (!m_sync || !m_sync->credentials() || m_title.trimmed().isEmpty())
        return false;
    tasks::NewTodo todo = tasks::NewTodo::titled(m_title.trimmed());
    todo.projectPath = m_path.trimmed();
    if (!todo.projectPath.isEmpty() && !m_machineId.isEmpty()) {
        const auto& state = m_sync->storage().state();
        // This searches all candidates, not just the five that recentPaths shows, so a typed
        // folder further down the list still gets its branch and remote.
        for (const tasks::PathCandidate& candidate :
             tasks::recentPathCandidates(m_machineId, state.settings.value("recentMachinePaths"),
                                         state.sessions, double(m_sync->storage().now()))) {
            if (candidate.path == todo.projectPath && candidate.isGit())
                todo.gitRepo = QJsonObject{{"branch", candidate.branch}, {"remote", candidate.remote}};
        }
    }
    // The returned coroutine is not awaited: it starts running at the call, and the form is
    // cleared without waiting for the server. True therefore means handed over, not saved
    // remotely.
    tasks::TaskList(*m_sync).addTodo(std::move(todo));
    dropTypedDraft(account(), kDraftKey);
    m_title.clear();
    m_machineId.clear();
    m_path.clear();
    emit inputChanged();
    emit optionsChanged();
    return true;
}

} // namespace tandry
