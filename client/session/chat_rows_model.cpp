/*
 * Adds a separator label, a clock time and a plain body to each row of a chat model, passing other
 * roles through unchanged. Rows run from newest to oldest, so a separator depends on its own row
 * and the one after it. The added values are computed on request from the source's roles; the
 * remaining work is telling views when they are out of date, as rows come and go, texts change or
 * the day turns.
 */
#include "session/chat_rows_model.h"

#include "session/chat_time.h"
#include "session/plain_paragraph.h"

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
        // When older messages are added at the end, this is the row that used to be the oldest and
        // now has an older neighbour. At the top it is -1, which `refreshRow` ignores.
        refreshRow(first - 1);
        refreshRow(last + 1);
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        // After the removal, `first - 1` and `first` are neighbours that were apart before, so the
        // time between them is new.
        refreshRow(first - 1);
        refreshRow(first);
    });
}

void ChatRowsModel::setSourceModel(QAbstractItemModel* source) {
    QIdentityProxyModel::setSourceModel(source);
    const QHash<int, QByteArray> names = source ? source->roleNames() : QHash<int, QByteArray>();
    // Roles are found by name once, when the source is set, so the source must have its role names
    // by then. A missing name gives -1.
    m_createdAtRole = names.key(QByteArrayLiteral("createdAt"), -1);
    m_kindRole = names.key(QByteArrayLiteral("kind"), -1);
    m_textRole = names.key(QByteArrayLiteral("text"), -1);
    m_displayTextRole = names.key(QByteArrayLiteral("displayText"), -1);
    if (source) {
        // A message whose time changed moves its newer neighbour's separator too.
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    // An empty list means that all roles may have changed, so it counts as a
                    // change of time too.
                    if (roles.isEmpty() || roles.contains(m_createdAtRole))
                        refreshRow(from.row() - 1);
                    // A text that changed may no longer be a plain paragraph (all roles changed: it is told).
                    if (roles.contains(m_kindRole) || roles.contains(m_textRole) ||
                        roles.contains(m_displayTextRole))
                        emit dataChanged(index(from.row(), 0), index(to.row(), 0), {PlainBodyRole});
                });
    }
}

void ChatRowsModel::setClock(std::function<qint64()> now, QTimeZone zone) {
    m_now = std::move(now);
    m_zone = std::move(zone);
    // The new clock is called at once, so it must be callable, and labels already shown are
    // formatted again with it.
    refreshLabels();
}

bool ChatRowsModel::refreshLabelsIfDayTurned() {
    // Separator labels are formatted against the current time, so they can go stale at midnight
    // although no row has changed. The day is taken in the model's zone, where midnight may differ
    // from UTC.
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_now(), m_zone).date();
    if (today == m_labelDay)
        return false;
    refreshLabels();
    return true;
}

void ChatRowsModel::refreshLabels() {
    m_labelDay = QDateTime::fromMSecsSinceEpoch(m_now(), m_zone).date();
    // An empty model has no valid first and last index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {SeparatorRole, ClockTimeRole});
}

double ChatRowsModel::createdAt(int row) const {
    // Calls the base class directly, past the override below that itself relies on this method. A
    // value that is not a number reads as 0.
    return QIdentityProxyModel::data(index(row, 0), m_createdAtRole).toDouble();
}

void ChatRowsModel::refreshRow(int row) {
    // The bounds check lets callers pass the neighbours of a range without testing for either end
    // of the list.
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
        // The oldest row has no older neighbour and passes an empty optional, which is different
        // from a time of 0.
        const std::optional<double> older =
            row + 1 < rowCount() ? std::optional<double>(createdAt(row + 1)) : std::nullopt;
        return shouldShowSeparator(time, older, m_zone) ? formatSeparatorLabel(time, m_now(), m_zone)
                                                        : QString();
    }
    if (role == ClockTimeRole)
        return formatClockTime(createdAt(index.row()), m_zone);
    if (role == PlainBodyRole)
        return plainBody(index);
    return QIdentityProxyModel::data(index, role);
}

QVariant ChatRowsModel::plainBody(const QModelIndex& index) const {
    // The null value means that there is no plain paragraph to show, and every failing path below
    // returns the same.
    if (!index.isValid() || m_kindRole < 0 || m_textRole < 0)
        return QVariant::fromValue(nullptr);
    const QString kind = QIdentityProxyModel::data(index, m_kindRole).toString();
    QVariant text;
    if (kind == QLatin1String("user-text") && m_displayTextRole >= 0)
        text = QIdentityProxyModel::data(index, m_displayTextRole); // the bubble shows it when it is given
    // A user text falls back to `text` only when `displayText` is invalid; an empty but valid one
    // is kept. Any other kind leaves `text` invalid and so ends as null.
    if (kind == QLatin1String("agent-text") || (kind == QLatin1String("user-text") && !text.isValid()))
        text = QIdentityProxyModel::data(index, m_textRole);
    const std::optional<QString> plain = text.isValid() ? plainParagraph(text.toString()) : std::nullopt;
    return plain ? QVariant(*plain) : QVariant::fromValue(nullptr);
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const {
    // Starts from the base names so that the source's own roles stay reachable beside the three
    // added here.
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(SeparatorRole, QByteArrayLiteral("separator"));
    names.insert(ClockTimeRole, QByteArrayLiteral("clockTime"));
    names.insert(PlainBodyRole, QByteArrayLiteral("plainBody"));
    return names;
}

} // namespace tandry::session
