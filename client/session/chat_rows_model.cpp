#include "session/chat_rows_model.h"

#include "session/chat_time.h"

#include <QDateTime>

namespace tandry::session {

ChatRowsModel::ChatRowsModel(QObject* parent)
    : QIdentityProxyModel(parent) {
    m_now = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    m_labelDay = QDate::currentDate();
    // A new or removed row changes the separator of the row just newer than it.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        refreshRow(first - 1);
        refreshRow(last + 1);
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        refreshRow(first - 1);
        refreshRow(first);
    });
}

void ChatRowsModel::setSourceModel(QAbstractItemModel* source) {
    QIdentityProxyModel::setSourceModel(source);
    m_createdAtRole = source ? source->roleNames().key(QByteArrayLiteral("createdAt"), -1) : -1;
    if (source) {
        // A message whose time changed moves its newer neighbour's separator too.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                    if (roles.isEmpty() || roles.contains(m_createdAtRole))
                        refreshRow(from.row() - 1);
                });
    }
}

void ChatRowsModel::setClock(std::function<qint64()> now, QTimeZone zone) {
    m_now = std::move(now);
    m_zone = std::move(zone);
    refreshLabels();
}

bool ChatRowsModel::refreshLabelsIfDayTurned() {
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_now(), m_zone).date();
    if (today == m_labelDay)
        return false;
    refreshLabels();
    return true;
}

void ChatRowsModel::refreshLabels() {
    m_labelDay = QDateTime::fromMSecsSinceEpoch(m_now(), m_zone).date();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {SeparatorRole, ClockTimeRole});
}

double ChatRowsModel::createdAt(int row) const {
    return QIdentityProxyModel::data(index(row, 0), m_createdAtRole).toDouble();
}

void ChatRowsModel::refreshRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {SeparatorRole});
}

QVariant ChatRowsModel::data(const QModelIndex& index, int role) const {
    if (role == SeparatorRole) {
        if (!index.isValid())
            return {};
        const int row = index.row();
        const double time = createdAt(row);
        const std::optional<double> older =
            row + 1 < rowCount() ? std::optional<double>(createdAt(row + 1)) : std::nullopt;
        return shouldShowSeparator(time, older, m_zone) ? formatSeparatorLabel(time, m_now(), m_zone)
                                                        : QString();
    }
    if (role == ClockTimeRole)
        return formatClockTime(createdAt(index.row()), m_zone);
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(SeparatorRole, QByteArrayLiteral("separator"));
    names.insert(ClockTimeRole, QByteArrayLiteral("clockTime"));
    return names;
}

} // namespace tandry::session
