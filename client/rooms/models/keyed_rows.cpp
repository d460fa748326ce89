/*
 * Turns the rows a view already shows into a new list step by step, matching them by id. setRows()
 * first removes the rows no longer wanted, then fills each place from the top, so the places
 * before the current one are already final. Each step is announced through the model's own begin
 * and end calls, which lets a view keep the delegates of the rows that stay.
 */
#include "rooms/models/keyed_rows.h"

namespace tandry::rooms {

namespace {

QString idOf(const QVariant& row) {
    return row.toMap().value(QStringLiteral("id")).toString();
}

} // namespace

KeyedRows::KeyedRows(QObject* parent)
    : QAbstractListModel(parent) {
}

QStringList KeyedRows::ids() const {
    QStringList out;
    for (const QVariant& row : m_rows)
        out.append(idOf(row));
    return out;
}

void KeyedRows::setRows(const QVariantList& rows) {
    bool changed = false;
    QStringList wanted;
    for (const QVariant& row : rows)
        wanted.append(idOf(row));
    // Rows that are gone, from the end so the earlier rows keep their places.
    for (int i = count() - 1; i >= 0; --i) {
        if (wanted.contains(idOf(m_rows.at(i))))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
        changed = true;
    }
    // Then each place in turn: the row that belongs there is already there, moved up from further down, or
    // new.
    for (int i = 0; i < rows.size(); ++i) {
        const QString id = wanted.at(i);
        // The search can start at `i` because the earlier places are settled. From A, B, C to C,
        // A: B is removed, C is found at 1 and moved to 0, and A is then in place.
        int at = i;
        while (at < count() && idOf(m_rows.at(at)) != id)
            ++at;
        if (at == count()) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows.at(i));
            endInsertRows();
            changed = true;
            continue;
        }
        // Here `at` is always greater than `i`, so the row moves up and `i` is a valid destination
        // for beginMoveRows().
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
            changed = true;
        }
        // Also checked after a move, since a row can change its place and its content in one
        // refresh.
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            emit dataChanged(index(i), index(i));
            changed = true;
        }
    }
    // Sent once, after the last step; a list equal to the present one sends nothing.
    if (changed)
        emit rowsChanged();
}

int KeyedRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant KeyedRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::UserRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> KeyedRows::roleNames() const {
    return {{Qt::UserRole, "modelData"}};
}

} // namespace tandry::rooms
