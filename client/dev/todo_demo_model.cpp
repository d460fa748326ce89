/*
 * Holds a small to-do list in memory and serves it to a view by role. The constructor fills in
 * four samples; add() and shuffle() then change the list between the model's begin and end calls,
 * which keep attached views in step.
 */
#include "dev/todo_demo_model.h"

#include <QRandomGenerator>
#include <QUuid>
#include <cmath>

namespace tandry {

TodoDemoModel::TodoDemoModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_random([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }) {
    const QStringList samples{QStringLiteral("Review the pull request"),
                              QStringLiteral("Write the release notes"), QStringLiteral("Fix the flaky test"),
                              QStringLiteral("Plan the next sprint")};
    // Only "Fix the flaky test" starts with F, so one sample begins as done.
    for (const QString& title : samples)
        m_items.append({QUuid::createUuid().toString(QUuid::WithoutBraces), title, title.startsWith(u'F')});
}

int TodoDemoModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so no item has children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TodoDemoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item& item = m_items.at(index.row());
    switch (role) {
    case TaskIdRole:
        return item.id;
    case TitleRole:
    case Qt::DisplayRole:
        return item.title;
    case DoneRole:
        return item.done;
    default:
        return {};
    }
}

QHash<int, QByteArray> TodoDemoModel::roleNames() const {
    return {{TaskIdRole, "taskId"}, {TitleRole, "title"}, {DoneRole, "done"}};
}

bool TodoDemoModel::add(const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    beginInsertRows({}, 0, 0);
    m_items.prepend({QUuid::createUuid().toString(QUuid::WithoutBraces), trimmed, false});
    endInsertRows();
    emit countChanged();
    return true;
}

void TodoDemoModel::shuffle() {
    if (m_items.size() < 2)
        return;
    beginResetModel();
    // The bound i + 1 lets an item stay where it is, which a uniform shuffle needs. Four items
    // draw with bounds 4, 3 and 2.
    for (qsizetype i = m_items.size() - 1; i > 0; --i)
        m_items.swapItemsAt(i, m_random(int(i + 1)));
    endResetModel();
}

int TodoDemoModel::slotForY(double y, int count) const {
    // Leaves early because std::clamp needs a lower limit no greater than the upper one. With four
    // rows, y = 110 gives slot 2, -50 gives 0 and 500 gives 3.
    if (count <= 0)
        return 0;
    return std::clamp(int(std::lround(y / 68.0)), 0, count - 1);
}

QStringList TodoDemoModel::titles() const {
    QStringList out;
    for (const Item& item : m_items)
        out << item.title;
    return out;
}

} // namespace tandry
