#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace tandry {

// The open dialogs, oldest first, as rows that live as long as their dialog: the host draws one layer per
// row, so a dialog covered by another keeps what it shows (a prompt its typed text) until it is on top again.
class ModalStackModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ConfigRole = Qt::UserRole + 1, IsTopRole, ModalIdRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the stack as it is now (each entry a dialog's description with its "id"): rows of dialogs that
    // went away are removed, new dialogs are added on top, the rest stay the same rows.
    void sync(const QList<QVariantMap>& entries);

private:
    QList<QVariantMap> m_entries;
};

} // namespace tandry
