#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>

namespace tandry::rooms {

// Rows that each carry an "id", for a view whose delegates must outlive a refresh: setRows() turns the rows
// there into the ones given with the fewest changes (rows gone are removed, new ones inserted, moved ones
// moved, changed ones told), so a row's open menu or a drag in progress survives whatever else changes. The
// one role, `modelData`, is the row's map.
class KeyedRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
public:
    explicit KeyedRows(QObject* parent = nullptr);

    void setRows(const QVariantList& rows);
    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE QStringList ids() const;
    Q_INVOKABLE QVariantMap at(int row) const { return m_rows.value(row).toMap(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // After any change of the rows (their number, order or content).
    void rowsChanged();

private:
    QVariantList m_rows;
};

} // namespace tandry::rooms
