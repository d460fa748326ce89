#include "tasks/tasks_model.h"

#include "store/storage.h"
#include "sync/sync.h"
#include "tasks/hand_off.h"
#include "tasks/task_prompts.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tandry {

TasksModel::TasksModel(QObject* parent)
    : QAbstractListModel(parent) {
}

TasksModel::~TasksModel() = default;

QObject* TasksModel::syncObject() const {
    return m_sync.data();
}

void TasksModel::setSyncObject(QObject* sync) {
    auto* engine = qobject_cast<Sync*>(sync);
    if (engine == m_sync)
        return;
    disconnect(m_watch);
    m_sync = engine;
    m_list = engine ? std::make_unique<tasks::TaskList>(*engine) : nullptr;
    if (m_sync)
        m_watch = connect(&m_sync->storage(), &Storage::todosChanged, this, &TasksModel::reread);
    reread();
    emit syncChanged();
}

void TasksModel::reread() {
    QList<QJsonObject> rows;
    if (m_sync && m_sync->storage().state().todoState) {
        const QJsonObject state = *m_sync->storage().state().todoState;
        const QJsonObject todos = state.value("todos").toObject();
        for (const auto& id : state.value("undoneOrder").toArray()) {
            if (todos.value(id.toString()).isObject())
                rows.append(todos.value(id.toString()).toObject());
        }
    }
    bool sameIds = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows[i].value("id") == m_rows[i].value("id");
    if (sameIds) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] != m_rows[i]) {
                m_rows[i] = rows[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
    } else {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        emit countChanged();
    }
    ++m_revision;
    emit revisionChanged();
}

int TasksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TasksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject& row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.value("id").toString();
    case TitleRole:
        return row.value("title").toString();
    case DoneRole:
        return row.value("done").toBool();
    }
    return {};
}

QHash<int, QByteArray> TasksModel::roleNames() const {
    return {{IdRole, "taskId"}, {TitleRole, "title"}, {DoneRole, "done"}};
}

int TasksModel::slotForY(double y, int count) {
    const int slot = int(std::lround(y / (kRowHeight + kRowSpacing)));
    return std::clamp(slot, 0, std::max(0, count - 1));
}

bool TasksModel::add(const QString& title) {
    if (!m_list || !m_sync->credentials() || title.trimmed().isEmpty())
        return false;
    m_list->addTodo(tasks::NewTodo::titled(title.trimmed()));
    return true;
}

void TasksModel::toggle(const QString& id) {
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
    if (trimmed.isEmpty() || trimmed == task.value("title").toString())
        return;
    m_list->updateTodoTitle(id, trimmed, description);
}

void TasksModel::saveDescription(const QString& id, const QString& description) {
    const QVariantMap task = detail(id);
    if (!m_list || !task.value("found").toBool() || description == task.value("description").toString())
        return;
    m_list->updateTodoTitle(id, task.value("title").toString(), description);
}

QVariantMap TasksModel::detail(const QString& id) const {
    if (!m_sync || !m_sync->storage().state().todoState)
        return {{"found", false}};
    const QJsonObject task =
        m_sync->storage().state().todoState->value("todos").toObject().value(id).toObject();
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
            {"sessions", sessions}};
}

QString TasksModel::handOff(const QString& id, bool clarify) const {
    const QString title = detail(id).value("title").toString();
    const QString prompt = clarify ? tasks::clarifyTaskPrompt(title) : tasks::workOnTaskPrompt(title);
    return storeTempData(tasks::handOffData(prompt, id, title));
}

} // namespace tandry
