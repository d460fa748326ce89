#include "session/session_history_model.h"

#include "connection/http.h"
#include "session/session_info_texts.h"
#include "store/session_helpers.h"
#include "store/storage.h"

#include <QDateTime>
#include <algorithm>

namespace tandry {

QList<HistoryRow> historyRows(std::vector<Session> sessions, qint64 now, const QTimeZone& zone) {
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.updatedAt() > b.updatedAt(); });
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
    QList<HistoryRow> rows;
    QDate currentDay;
    for (const Session& session : sessions) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(session.updatedAt()), zone).date();
        if (rows.isEmpty() || day != currentDay) {
            if (!rows.isEmpty())
                rows.last().groupLast = true;
            currentDay = day;
            HistoryRow heading;
            heading.heading = true;
            heading.title = historyDayHeading(day, today);
            rows.append(heading);
        }
        HistoryRow row;
        row.title = getSessionName(session);
        row.subtitle = getSessionSubtitle(session);
        row.sessionId = session.id();
        row.flavor = session.metadataText(QStringLiteral("flavor"));
        row.groupFirst = rows.last().heading;
        rows.append(row);
    }
    if (!rows.isEmpty())
        rows.last().groupLast = true;
    return rows;
}

SessionHistoryModel::SessionHistoryModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int SessionHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HistoryRow& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.heading ? QStringLiteral("heading") : QStringLiteral("session");
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case SessionIdRole:
        return row.sessionId;
    case FlavorRole:
        return row.flavor;
    case GroupFirstRole:
        return row.groupFirst;
    case GroupLastRole:
        return row.groupLast;
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionHistoryModel::roleNames() const {
    return {{KindRole, "kind"},         {TitleRole, "title"},           {SubtitleRole, "subtitle"},
            {SessionIdRole, "sessionId"}, {FlavorRole, "flavor"},        {GroupFirstRole, "groupFirst"},
            {GroupLastRole, "groupLast"}};
}

QObject* SessionHistoryModel::storageObject() const {
    return m_storage.data();
}

void SessionHistoryModel::setStorageObject(QObject* storage) {
    auto* typed = qobject_cast<Storage*>(storage);
    if (typed == m_storage)
        return;
    if (m_storage)
        disconnect(m_storage, nullptr, this, nullptr);
    m_storage = typed;
    if (m_storage) {
        connect(m_storage, &Storage::sessionsChanged, this, &SessionHistoryModel::rebuild);
        connect(m_storage, &Storage::sessionUpdated, this, &SessionHistoryModel::rebuild);
        connect(m_storage, &Storage::isDataReadyChanged, this, &SessionHistoryModel::rebuild);
    }
    emit storageChanged();
    rebuild();
}

bool SessionHistoryModel::ready() const {
    return m_storage && m_storage->isDataReady();
}

bool SessionHistoryModel::empty() const {
    return m_rows.isEmpty();
}

QString SessionHistoryModel::sessionRoute(const QString& sessionId) const {
    return QStringLiteral("/session/") + pathSegment(sessionId);
}

void SessionHistoryModel::rebuild() {
    QList<HistoryRow> rows;
    if (ready())
        rows = historyRows(m_storage->allSessions(), m_storage->now(), m_storage->zone());
    if (rows == m_rows) {
        emit changed();
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit changed();
}

} // namespace tandry
