/*
 * Keeps the rows in step with full snapshots of the dialog stack, matching them by id. sync()
 * removes rows whose id is gone, checks that the rest form the bottom of the new stack, then
 * refreshes those and appends the others. If the check fails, it resets the whole model, and views
 * build their delegates anew.
 */
#include "modalstackmodel.h"

#include <QSet>

namespace tandry {

namespace {
QString idOf(const QVariantMap& entry) {
    return entry.value(QStringLiteral("id")).toString();
}
} // namespace

int ModalStackModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ModalStackModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QVariantMap& entry = m_entries.at(index.row());
    switch (role) {
    case ConfigRole:
        return entry;
    case IsTopRole:
        return index.row() == m_entries.size() - 1;
    case ModalIdRole:
        return idOf(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> ModalStackModel::roleNames() const {
    return {{ConfigRole, "config"}, {IsTopRole, "isTop"}, {ModalIdRole, "modalId"}};
}

void ModalStackModel::sync(const QList<QVariantMap>& entries) {
    QSet<QString> open;
    for (const QVariantMap& entry : entries)
        open.insert(idOf(entry));
    // Runs from the end down, so a removal does not shift the rows still to be checked.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (open.contains(idOf(m_entries.at(row))))
            continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
    // Dialogs only ever open on top, so the rows left are the bottom of the new stack.
    for (int row = 0; row < m_entries.size(); ++row) {
        // With rows A, B, C and new entries A, C, D, B is already gone and A, C match, so D is
        // inserted as row 2. Rows A, B against B, A differ at row 0 and cause a reset.
        if (row >= entries.size() || idOf(m_entries.at(row)) != idOf(entries.at(row))) {
            beginResetModel();
            m_entries = entries;
            endResetModel();
            return;
        }
    }
    const int kept = int(m_entries.size());
    for (int row = 0; row < kept; ++row)
        m_entries[row] = entries.at(row);
    if (entries.size() > kept) {
        beginInsertRows({}, kept, int(entries.size()) - 1);
        m_entries.append(entries.mid(kept));
        endInsertRows();
    }
    // The rows that stayed may have a new description, and the top may have moved.
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(kept - 1));
}

} // namespace tandry
