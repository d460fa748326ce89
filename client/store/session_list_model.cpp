/*
 * Presents the store's finished session list to Qt views as a flat list of rows. Each row pairs a
 * list item with copies of the sessions it shows, so a view reads a stable snapshot and later
 * store changes can be compared with it. Control comes in through two store signals:
 * refreshSession updates one row in place, while refresh rebuilds the list and turns the
 * difference into removes, inserts and changes. rowBySession_ holds positions in rows_, so it has
 * to be rebuilt whenever rows move.
 */
#include "store/session_list_model.h"

namespace tandry {

// Tells whether two rows are the same row, whatever their contents. The active row's key is
// constant, so a change among its sessions updates it in place instead of removing and inserting
// it.
QString SessionListModel::Row::key() const {
    switch (item.type) {
    case SessionListViewItem::Type::ActiveSessions:
        return QStringLiteral("active");
    case SessionListViewItem::Type::Header:
        return QStringLiteral("header:") + item.title;
    case SessionListViewItem::Type::Session:
        return QStringLiteral("session:") + item.sessionId;
    }
    return {};
}

SessionListModel::SessionListModel(Storage& storage, QObject* parent)
    : QAbstractListModel(parent)
    , storage_(storage) {
    rows_ = buildRows();
    indexRows();
    // The first rows are filled in before connecting and need no insert signals, as no view can be
    // attached during construction.
    connect(&storage_, &Storage::sessionUpdated, this, &SessionListModel::refreshSession);
    // Every change of the sessions, the machines or readiness ends with this one signal: one refresh each.
    connect(&storage_, &Storage::sessionListViewDataChanged, this, &SessionListModel::refresh);
}

QList<SessionListModel::Row> SessionListModel::buildRows() const {
    QList<Row> rows;
    const StoreState& state = storage_.state();
    if (!state.isDataReady || !state.sessionListViewData)
        return rows;
    for (const SessionListViewItem& item : *state.sessionListViewData) {
        Row row{item, {}};
        // Ids the store does not know are skipped below, so row.sessions can be shorter than the
        // item's id list.
        const QStringList ids = item.type == SessionListViewItem::Type::ActiveSessions
                                    ? item.sessions
                                    : QStringList{item.sessionId};
        for (const QString& id : ids) {
            if (const Session* session = storage_.session(id))
                row.sessions.push_back(*session);
        }
        rows << row;
    }
    return rows;
}

void SessionListModel::indexRows() {
    rowBySession_.clear();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        for (const Session& session : rows_[i].sessions)
            rowBySession_.insert(session.id(), i);
    }
}

// One session's fields changed without moving it: only its row is compared and refreshed.
void SessionListModel::refreshSession(const QString& sessionId) {
    // The index may lack a session that the rows do not show yet; it gets its row from refresh.
    const auto found = rowBySession_.constFind(sessionId);
    const Session* current = storage_.session(sessionId);
    if (found == rowBySession_.constEnd() || !current)
        return;
    const qsizetype row = found.value();
    for (Session& session : rows_[row].sessions) {
        // The comparison keeps views from repainting when the signal came without a visible
        // difference in the session.
        if (session.id() == sessionId && !(session == *current)) {
            session = *current;
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
}

// For example, from keys A B C D to A X C D: head is 1, tail is 2, and both middles are 1, so row
// 1 is removed and X is inserted there.
void SessionListModel::refresh() {
    const QList<Row> next = buildRows();
    // Keep the rows that match at both ends; replace what lies between.
    qsizetype head = 0;
    while (head < rows_.size() && head < next.size() && rows_[head].key() == next[head].key())
        ++head;
    qsizetype tail = 0;
    // The tail may not reach into the head. With A B on both sides head is 2 and the tail stays 0;
    // without the bound it would also be 2 and the middle would be -2.
    while (tail < rows_.size() - head && tail < next.size() - head &&
           rows_[rows_.size() - 1 - tail].key() == next[next.size() - 1 - tail].key())
        ++tail;
    const qsizetype oldMiddle = rows_.size() - head - tail;
    const qsizetype newMiddle = next.size() - head - tail;
    if (oldMiddle > 0) {
        // Qt wants the range announced before the rows change, with the last index inclusive.
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        rows_.remove(head, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        for (qsizetype i = 0; i < newMiddle; ++i)
            rows_.insert(head + i, next[head + i]);
        endInsertRows();
    }
    // Both lists now have the same length and keys, so comparing by position finds the rows whose
    // contents changed.
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (!(rows_[i] == next[i])) {
            rows_[i] = next[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    indexRows();
}

// A flat list: only the invalid root index has rows.
int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    const SessionListViewItem& item = row.item;
    switch (role) {
    case KindRole:
        return item.type == SessionListViewItem::Type::ActiveSessions ? QStringLiteral("active-sessions")
               : item.type == SessionListViewItem::Type::Header       ? QStringLiteral("header")
                                                                      : QStringLiteral("session");
    case TitleRole:
        return item.title;
    case SessionIdsRole:
        return item.sessions;
    default:
        break;
    }
    // The remaining roles describe one session, so the header and active rows give an invalid
    // QVariant for them, as does a session row whose session was not found.
    if (item.type != SessionListViewItem::Type::Session || row.sessions.empty())
        return {};
    const Session& session = row.sessions.front();
    switch (role) {
    case SessionIdRole:
        return session.id();
    case NameRole:
    case Qt::DisplayRole:
        return getSessionName(session);
    case SubtitleRole:
        return getSessionSubtitle(session);
    case AvatarIdRole:
        return getSessionAvatarId(session);
    case IsOnlineRole:
        return session.active();
    case HasDraftRole:
        return session.draft.has_value();
    case PermissionModeRole:
        return session.effectivePermissionMode();
    case StatusTextRole:
    case StatusColorRole:
    case IsPulsingRole: {
        // Worked out at each call, because the status depends on the current time as well as on
        // the session.
        const SessionStatus status =
            sessionStatus(session, verbs_.verbFor(session), storage_.now(), storage_.zone());
        return role == StatusTextRole    ? QVariant(status.statusText)
               : role == StatusColorRole ? QVariant(status.statusColor)
                                         : QVariant(status.isPulsing);
    }
    default:
        return {};
    }
}

// These are the names by which QML delegates read the roles.
QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{KindRole, "kind"},
            {TitleRole, "title"},
            {SessionIdRole, "sessionId"},
            {SessionIdsRole, "sessionIds"},
            {NameRole, "name"},
            {SubtitleRole, "subtitle"},
            {AvatarIdRole, "avatarId"},
            {IsOnlineRole, "isOnline"},
            {HasDraftRole, "hasDraft"},
            {PermissionModeRole, "permissionMode"},
            {StatusTextRole, "statusText"},
            {StatusColorRole, "statusColor"},
            {IsPulsingRole, "isPulsing"}};
}

} // namespace tandry
