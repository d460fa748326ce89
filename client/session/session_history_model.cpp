/*
 * Turns the store's sessions into a flat list of day headings and session rows, and keeps a list
 * model in step with it. A change to the whole session list or to readiness rebuilds at once,
 * while updates of single sessions are queued and share one rebuild. A rebuild computes the full
 * target list, then edits the current rows towards it by key, so that views keep the rows that
 * stay.
 */
#include "session/session_history_model.h"

#include "connection/http.h"
#include "session/session_info_texts.h"
#include "store/session_helpers.h"
#include "store/storage.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace tandry {

QList<HistoryRow> historyRows(std::vector<Session> sessions, qint64 now, const QTimeZone& zone) {
    // The day grouping below needs this order, since it compares a session only with the day
    // before it. Sessions with equal update times keep the order they came in.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.updatedAt() > b.updatedAt(); });
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
    QList<HistoryRow> rows;
    QDate currentDay;
    for (const Session& session : sessions) {
        // Days are cut in the given zone: updates at 23:30 and 00:30 there fall under different
        // headings, though an hour apart.
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(session.updatedAt()), zone).date();
        if (rows.isEmpty() || day != currentDay) {
            // A new day closes the group before it, whose last row is a session because a heading
            // is followed at once by one.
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
        // Read before the append, so the last row is still the one above. Two sessions today and
        // one yesterday give: heading, first, last, heading, then a row that is both first and
        // last.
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
    return {{KindRole, "kind"},           {TitleRole, "title"},   {SubtitleRole, "subtitle"},
            {SessionIdRole, "sessionId"}, {FlavorRole, "flavor"}, {GroupFirstRole, "groupFirst"},
            {GroupLastRole, "groupLast"}};
}

QObject* SessionHistoryModel::storageObject() const {
    return m_storage.data();
}

void SessionHistoryModel::setStorageObject(QObject* storage) {
    // An object of another type casts to null, which detaches the model and empties the list.
    auto* typed = qobject_cast<Storage*>(storage);
    if (typed == m_storage)
        return;
    if (m_storage)
        disconnect(m_storage, nullptr, this, nullptr);
    m_storage = typed;
    if (m_storage) {
        connect(m_storage, &Storage::sessionsChanged, this, &SessionHistoryModel::rebuild);
        connect(m_storage, &Storage::sessionUpdated, this, &SessionHistoryModel::scheduleRebuild);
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

void SessionHistoryModel::scheduleRebuild() {
    // Ten updates in one pass of the event loop queue one call. A direct rebuild in the meantime
    // clears the flag, and the queued call then does nothing.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildQueued)
                rebuild();
        },
        Qt::QueuedConnection);
}

void SessionHistoryModel::rebuild() {
    m_rebuildQueued = false;
    QList<HistoryRow> next;
    if (ready())
        next = historyRows(m_storage->allSessions(), m_storage->now(), m_storage->zone());
    if (next == m_rows) {
        // Readiness can change while the rows do not, as when a store without sessions finishes
        // loading, so the signal is sent here too.
        emit changed();
        return;
    }
    QSet<QString> nextKeys;
    for (const HistoryRow& row : next)
        nextKeys.insert(row.key());

    // Rows no longer listed go first, a run at a time.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (nextKeys.contains(m_rows.at(i).key())) {
            --i;
            continue;
        }
        // Walking from the end keeps the indexes still to be visited valid. With rows A, B, C, D
        // and B and C gone, the run is 1 to 2 and the walk goes on at 0.
        int first = i;
        while (first > 0 && !nextKeys.contains(m_rows.at(first - 1).key()))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Then row by row into the new order: kept in place, moved up from further down, or new (a run of new
    // rows in one insertion).
    QSet<QString> kept;
    // After the removals each remaining row has a place in the new list, so a wanted key found
    // here needs a move and not an insertion.
    for (const HistoryRow& row : m_rows)
        kept.insert(row.key());
    for (int i = 0; i < next.size();) {
        const HistoryRow& want = next.at(i);
        if (i < m_rows.size() && m_rows.at(i).key() == want.key()) {
            if (!(m_rows.at(i) == want)) {
                m_rows[i] = want;
                emit dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        if (!kept.contains(want.key())) {
            int end = i + 1;
            while (end < next.size() && !kept.contains(next.at(end).key()))
                ++end;
            beginInsertRows({}, i, end - 1);
            // Empty rows make the room and are filled before the insertion is announced as
            // finished, so views read the final values.
            m_rows.insert(i, end - i, HistoryRow{});
            std::copy(next.begin() + i, next.begin() + end, m_rows.begin() + i);
            endInsertRows();
            i = end;
            continue;
        }
        // Rows above this one are already in place, so a kept key must lie further down. The
        // search has no end check and relies on keys being unique in the list.
        int from = i + 1;
        while (m_rows.at(from).key() != want.key())
            ++from;
        // Compared before the move, because a move signal alone does not tell views that the row's
        // fields changed.
        const bool differs = !(m_rows.at(from) == want);
        beginMoveRows({}, from, from, {}, i);
        m_rows.move(from, i);
        endMoveRows();
        if (differs) {
            m_rows[i] = want;
            emit dataChanged(index(i), index(i));
        }
        ++i;
    }
    emit changed();
}

} // namespace tandry
