/*
 * Presents the stored task list to the screens and passes their changes on to a TaskList. Data
 * flows one way: a change goes to the TaskList, the storage or the sync engine signals, and
 * reread() rebuilds the rows from the stored state. Details are read straight from that state, so
 * they also cover done tasks, which have no row. Text still being typed is kept apart as drafts,
 * by account and task, and is dropped when its field is saved. Without a sync engine the list is
 * empty and changes do nothing.
 */
#include "tasks/tasks_model.h"

#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/sync.h"
#include "tasks/hand_off.h"
#include "tasks/task_prompts.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tandry {

TasksModel::TasksModel(QObject* parent)
    : IncrementalListModel(parent) {
}

TasksModel::~TasksModel() = default;

void TasksModel::setSync(Sync* engine) {
    if (engine == m_sync)
        return;
    // The old engine's signals are cut before the switch, or they would go on triggering rereads
    // of the new one. On the first call the handles are still empty and disconnecting them does
    // nothing.
    disconnect(m_watch);
    disconnect(m_writesWatch);
    disconnect(m_statusWatch);
    m_sync = engine;
    m_list = engine ? std::make_unique<tasks::TaskList>(*engine) : nullptr;
    if (m_sync) {
        m_watch = connect(&m_sync->storage(), &Storage::todosChanged, this, &TasksModel::reread);
        m_writesWatch = connect(m_sync, &Sync::taskWritesChanged, this, &TasksModel::reread);
        m_statusWatch = connect(&m_sync->storage(), &Storage::socketStatusChanged, this,
                                &TasksModel::connectionStatusChanged);
    }
    // Reread before the signals, so that whoever reacts to syncChanged finds the new engine's
    // rows. With a null engine this empties the list.
    reread();
    emit syncChanged();
    emit connectionStatusChanged();
}

void TasksModel::reread() {
    std::vector<QJsonObject> rows;
    if (m_sync && m_sync->storage().state().todoState) {
        const QJsonObject state = *m_sync->storage().state().todoState;
        const QJsonObject todos = state.value("todos").toObject();
        for (const auto& id : state.value("undoneOrder").toArray()) {
            // The order may name a task whose entry is not there; it gets no row.
            if (!todos.value(id.toString()).isObject())
                continue;
            QJsonObject row = todos.value(id.toString()).toObject();
            row.insert("unsaved", m_sync->isTaskUnsaved(id.toString()));
            rows.push_back(row);
        }
    }
    const bool counted = followRows(m_rows, std::move(rows),
                                    [](const QJsonObject& row) { return row.value("id").toString(); });
    if (counted)
        emit countChanged();
    // Moves on at every reread, even when no row changed: a change to a done task touches no row,
    // yet its details must be read again.
    ++m_revision;
    emit revisionChanged();
    // Comes last because a save can change the store and lead back into reread(); by then the rows
    // and the revision are complete.
    saveKeptEdits();
}

QString TasksModel::connectionStatus() const {
    const QString status = m_sync ? m_sync->storage().socketStatus() : QString();
    for (const char* known : {"connected", "connecting", "disconnected", "error"}) {
        if (status == QLatin1String(known))
            return status;
    }
    return {};
}

QString TasksModel::account() const {
    return m_sync ? m_sync->anonID() : QString();
}

namespace {
const QString kEditPrefix = QStringLiteral("task:");
} // namespace

void TasksModel::keepEdit(const QString& id, const QString& field, const QString& text) {
    if (!m_sync || id.isEmpty())
        return;
    // The draft holds both fields in one object, so it is read and merged; writing the new field
    // alone would lose a description typed before the title.
    QJsonObject kept = typedDraft(account(), kEditPrefix + id).value_or(QJsonObject());
    kept.insert(field, text);
    keepTypedDraft(account(), kEditPrefix + id, kept);
}

void TasksModel::dropEdit(const QString& id, const QString& field) {
    if (!m_sync)
        return;
    const auto kept = typedDraft(account(), kEditPrefix + id);
    if (!kept)
        return;
    QJsonObject rest = *kept;
    rest.remove(field);
    // A draft with no field left is removed altogether, so that saveKeptEdits does not find its
    // key later.
    if (rest.isEmpty())
        dropTypedDraft(account(), kEditPrefix + id);
    else
        keepTypedDraft(account(), kEditPrefix + id, rest);
}

QVariantMap TasksModel::keptEdit(const QString& id) const {
    return m_sync ? typedDraft(account(), kEditPrefix + id).value_or(QJsonObject()).toVariantMap()
                  : QVariantMap();
}

// Edits typed before the program last closed are saved as leaving the field would have, once the list is
// there to save them into.
void TasksModel::saveKeptEdits() {
    // Called at every reread, it returns until the list, the credentials and the loaded state are
    // all there, and does its work once.
    if (m_editsSaved || !m_list || !m_sync->credentials() || !m_sync->storage().state().todoState)
        return;
    // Set before the loop, because the saves below can cause another reread and so another call of
    // this method.
    m_editsSaved = true;
    for (const QString& key : typedDraftKeys(account(), kEditPrefix)) {
        const QString id = key.mid(kEditPrefix.size());
        const QJsonObject kept = typedDraft(account(), key).value_or(QJsonObject());
        const QVariantMap task = detail(id);
        if (!task.value("found").toBool())
            continue; // kept: the list may have failed to load
        dropTypedDraft(account(), key);
        // Saving a title writes the description with it, so the stored one stands in when none was
        // typed. With a draft of title "A" and a stored description "B", "A" is saved together
        // with "B".
        const QString description = kept.value("description").toString(task.value("description").toString());
        if (kept.contains("title"))
            saveTitle(id, kept.value("title").toString(), description);
        if (kept.contains("description"))
            saveDescription(id, description); // nothing more when the title's save carried it
    }
}

int TasksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TasksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QJsonObject& row = m_rows[size_t(index.row())];
    switch (role) {
    case IdRole:
        return row.value("id").toString();
    case TitleRole:
        return row.value("title").toString();
    case DoneRole:
        return row.value("done").toBool();
    case UnsavedRole:
        return row.value("unsaved").toBool();
    }
    return {};
}

QHash<int, QByteArray> TasksModel::roleNames() const {
    return {{IdRole, "taskId"}, {TitleRole, "title"}, {DoneRole, "done"}, {UnsavedRole, "unsaved"}};
}

int TasksModel::slotForY(double y, int count) {
    // Rows are 56 + 12 = 68 apart: y = 100 gives 1.47, slot 1, and y = 110 gives 1.62, slot 2. In
    // a list of three, y = 300 gives 4 and is held at 2.
    const int slot = int(std::lround(y / (kRowHeight + kRowSpacing)));
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp is undefined when the
    // upper bound is below the lower.
    return std::clamp(slot, 0, std::max(0, count - 1));
}

bool TasksModel::opensNewTask(const QString& text, int modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Counted in code points, not UTF-16 units, so an emoji stored as a surrogate pair is still
    // one character. Shift is not among the refused modifiers, so capitals pass.
    const QList<uint> characters = text.toUcs4();
    return characters.size() == 1 && QChar::isPrint(char32_t(characters.first()));
}

void TasksModel::toggle(const QString& id) {
    // The task returned is not awaited: a QCoro task runs on after its handle is dropped, so the
    // screen is not held up.
    if (m_list)
        m_list->toggleTodo(id);
}

void TasksModel::moveOpen(const QString& id, int slot) {
    if (m_list)
        m_list->reorderTodos(id, slot, QStringLiteral("undone"));
}

void TasksModel::remove(const QString& id) {
    if (m_list)
        m_list->deleteTodo(id);
}

void TasksModel::saveTitle(const QString& id, const QString& title, const QString& description) {
    const QVariantMap task = detail(id);
    if (!m_list || !task.value("found").toBool())
        return;
    const QString trimmed = title.trimmed();
    // The draft goes even when nothing is written: a blank or unchanged title ends the edit too. A
    // changed description is then left to saveDescription.
    dropEdit(id, QStringLiteral("title"));
    if (trimmed.isEmpty() || trimmed == task.value("title").toString())
        return;
    m_list->updateTodoTitle(id, trimmed, description);
}

void TasksModel::saveDescription(const QString& id, const QString& description) {
    const QVariantMap task = detail(id);
    dropEdit(id, QStringLiteral("description"));
    if (!m_list || !task.value("found").toBool() || description == task.value("description").toString())
        return;
    m_list->updateTodoTitle(id, task.value("title").toString(), description);
}

QVariantMap TasksModel::detail(const QString& id) const {
    if (!m_sync || !m_sync->storage().state().todoState)
        return {{"found", false}};
    const QJsonObject task =
        m_sync->storage().state().todoState->value("todos").toObject().value(id).toObject();
    // An unknown id and an empty entry both read as an empty object, so both count as not found.
    if (task.isEmpty())
        return {{"found", false}};
    QVariantList sessions;
    if (m_list) {
        for (const QJsonObject& link : m_list->getSessionsForTask(id))
            sessions.append(link.toVariantMap());
    }
    return {{"found", true},
            {"title", task.value("title").toString()},
            {"description", task.value("description").toString()},
            {"done", task.value("done").toBool()},
            {"unsaved", m_sync->isTaskUnsaved(id)},
            {"sessions", sessions}};
}

QString TasksModel::handOff(const QString& id, bool clarify) const {
    // An id that is not found gives an empty title, and the clarification prompt then names
    // .dev/tasks/untitledTask.md.
    const QString title = detail(id).value("title").toString();
    const QString prompt = clarify ? tasks::clarifyTaskPrompt(title) : tasks::workOnTaskPrompt(title);
    return storeTempData(tasks::handOffData(prompt, id, title));
}

} // namespace tandry
