/*
 * Presents the store's sessions to a list view as flat rows of projects, active sessions, day
 * headers and finished sessions. Changes to the list or to a session's placement go through
 * rebuild, which turns the shown rows into newly built ones; smaller changes send a data signal
 * for the rows concerned. Rows hold placement and keys, while data() reads session values from the
 * store when asked. m_seen, m_gitCounts, m_builtFrom and m_channelDown record what was last shown,
 * so handlers can tell whether anything differs. indexRows must follow any change of positions,
 * since touchSession relies on its maps.
 */
#include "frame/session_list_model.h"
#include "text/translations.h"

#include <QDateTime>

namespace tandry::frame {

namespace {

QString kindName(SessionRow::Kind kind) {
    switch (kind) {
    case SessionRow::Kind::Project:
        return QStringLiteral("project");
    case SessionRow::Kind::Active:
        return QStringLiteral("active");
    case SessionRow::Kind::DayHeader:
        return QStringLiteral("header");
    case SessionRow::Kind::Finished:
        break;
    }
    return QStringLiteral("session");
}

// What decides where a session's row goes: a change here needs the rows rebuilt, not just redrawn.
bool placementDiffers(const Session& a, const Session& b) {
    return a.active() != b.active() || a.createdAt() != b.createdAt() ||
           a.metadataText(QStringLiteral("path")) != b.metadataText(QStringLiteral("path")) ||
           a.metadataText(QStringLiteral("machineId")) != b.metadataText(QStringLiteral("machineId")) ||
           a.metadataText(QStringLiteral("homeDir")) != b.metadataText(QStringLiteral("homeDir"));
}

} // namespace

SessionListModel::SessionListModel(QObject* parent)
    : QAbstractListModel(parent) {
    // The interval is 60,000 ms. Both timers are just configured here; attach starts them once
    // there is a storage.
    m_minuteTick.setInterval(60 * 1000);
    connect(&m_minuteTick, &QTimer::timeout, this, &SessionListModel::refreshTimes);
    // Fires once per start, because the time left until the next midnight is worked out anew each
    // day.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &SessionListModel::refreshDay);
}

// The delegated constructor has connected the timers by the time attach starts them.
SessionListModel::SessionListModel(Storage* storage, QObject* parent)
    : SessionListModel(parent) {
    setStorageObject(storage);
}

// An object that is not a Storage counts as null and so detaches the model. The old connections
// are dropped before the new storage is set, so the previous store can no longer trigger handlers
// that read the new one.
void SessionListModel::setStorageObject(QObject* storage) {
    auto* typed = qobject_cast<Storage*>(storage);
    if (typed == m_storage)
        return;
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_storage = typed;
    attach();
    emit storageChanged();
}

void SessionListModel::attach() {
    if (m_storage) {
        Storage* s = m_storage;
        m_channelDown = s->isChannelDown(); // what the rows show from now on
        m_connections << connect(s, &Storage::sessionListViewDataChanged, this,
                                 &SessionListModel::onSessionsChanged)
                      << connect(s, &Storage::sessionUpdated, this, &SessionListModel::onSessionUpdated)
                      << connect(s, &Storage::gitStatusChanged, this,
                                 [this](const QString& id) {
                                     // Naming the git roles makes touchSession signal just the
                                     // project header, the row that shows these counts.
                                     touchSession(id, {GitAddedRole, GitRemovedRole});
                                 })
                      << connect(s, &Storage::projectsChanged, this, &SessionListModel::refreshGitCounts)
                      << connect(s, &Storage::settingsChanged, this,
                                 [this] {
                                     // Compared with the options the present rows were built from,
                                     // so a change to an unrelated setting costs no rebuild.
                                     const SessionRowOptions next = readOptions();
                                     if (next.hideInactiveSessions != m_options.hideInactiveSessions ||
                                         next.compact != m_options.compact)
                                         rebuild();
                                 })
                      << connect(s, &Storage::machinesChanged, this,
                                 [this] {
                                     // Nothing is rebuilt yet. The mark makes the next
                                     // onSessionsChanged rebuild even if the session list itself
                                     // is the same.
                                     m_structureDirty = true;
                                     emit machinesChanged();
                                 })
                      << connect(s, &Storage::socketStatusChanged, this, &SessionListModel::refreshStatuses)
                      << connect(s, &Storage::destroyed, this, [this] { setStorageObject(nullptr); });
        m_minuteTick.start();
        scheduleMidnight();
    } else {
        m_minuteTick.stop();
        m_midnight.stop();
    }
    // Also needed without a storage: it then builds zero rows and removes the old ones.
    rebuild();
}

// A setting that is absent reads as false, so by default inactive sessions are not hidden and the
// view is not compact.
SessionRowOptions SessionListModel::readOptions() const {
    SessionRowOptions options;
    options.unknownWord = t(QStringLiteral("status.unknown"));
    if (!m_storage)
        return options;
    const QJsonObject& settings = m_storage->state().settings.fields;
    options.hideInactiveSessions = settings.value("hideInactiveSessions").toBool();
    options.compact = settings.value("compactSessionView").toBool();
    return options;
}

// Milliseconds since the epoch. A clock set in m_now comes before the storage's clock, and the
// system clock is the last resort.
qint64 SessionListModel::now() const {
    if (m_now)
        return m_now();
    return m_storage ? m_storage->now() : QDateTime::currentMSecsSinceEpoch();
}

bool SessionListModel::ready() const {
    return m_storage && m_storage->state().isDataReady && m_storage->state().sessionListViewData;
}

// True as soon as allMachines returns one entry; no state of a machine is looked at here.
bool SessionListModel::anyMachineOnline() const {
    return m_storage && !m_storage->allMachines().empty();
}

const Session* SessionListModel::session(const QString& id) const {
    return m_storage ? m_storage->session(id) : nullptr;
}

SessionStatus SessionListModel::statusOf(const Session& s) const {
    return sessionStatus(s, m_verbs.verbFor(s), now(),
                         m_storage ? m_storage->zone() : QTimeZone::systemTimeZone(),
                         !m_storage || !m_storage->isChannelDown());
}

QJsonObject SessionListModel::gitStatusOf(const QString& sessionId) const {
    return m_storage ? m_storage->getSessionProjectGitStatus(sessionId).toObject() : QJsonObject();
}

// Depends on row order: an active session belongs to the nearest project row above it. For rows
// P1, A, B, P2, C the map holds A and B under P1 and C under P2. Finished sessions get no project
// entry, so touching one signals its own row alone.
void SessionListModel::indexRows() {
    m_rowByKey.clear();
    m_projectKeyBySession.clear();
    QString project;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const SessionRow& row = m_rows[std::size_t(i)];
        m_rowByKey.insert(row.key, i);
        if (row.kind == SessionRow::Kind::Project)
            project = row.key;
        else if (row.kind == SessionRow::Kind::Active)
            m_projectKeyBySession.insert(row.sessionId, project);
    }
}

// Turns the rows into the new ones with the fewest row signals: removals, then moves and insertions in order,
// then a change signal for each kept row whose own fields differ.
void SessionListModel::rebuild() {
    const bool wasReady = m_ready;
    const int oldCount = int(m_rows.size());
    m_options = readOptions();
    std::vector<SessionRow> next =
        m_storage ? buildSessionRows(m_storage->state(), m_options) : std::vector<SessionRow>{};
    QSet<QString> nextKeys;
    for (const SessionRow& row : next)
        nextKeys.insert(row.key);

    // The two passes below then find each row in place and send nothing.
    if (m_rows.empty() && !next.empty()) {
        // Rows from none (the first load above all) go in as one insertion instead of one per row.
        beginInsertRows({}, 0, int(next.size()) - 1);
        m_rows = next;
        endInsertRows();
    }

    // Goes from the end to the start so that a removal does not shift rows still to be checked,
    // and joins neighbours into one signal. With rows [a, x, y, b] and x and y gone, i stops at 2,
    // first moves to 1, rows 1 to 2 are removed and i continues at 0.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (nextKeys.contains(m_rows[std::size_t(i)].key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextKeys.contains(m_rows[std::size_t(first - 1)].key))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Before step i, rows 0 to i - 1 already equal the new ones. This relies on each key occurring
    // once in next; then the old rows left over are used up and both lists end at the same length.
    for (int i = 0; i < int(next.size()); ++i) {
        const SessionRow& want = next[std::size_t(i)];
        if (i < int(m_rows.size()) && m_rows[std::size_t(i)].key == want.key) {
            if (!(m_rows[std::size_t(i)] == want)) {
                m_rows[std::size_t(i)] = want;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        // The search starts after i because the rows before it are settled. For [a, b, c] becoming
        // [c, a, b], c is found at 2 and moved to 0, and a and b then match where they are.
        int from = -1;
        for (int j = i + 1; j < int(m_rows.size()); ++j) {
            if (m_rows[std::size_t(j)].key == want.key) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            // from is greater than i, so this is a real upward move, and i is both the row it
            // lands before and its final position.
            beginMoveRows({}, from, from, {}, i);
            SessionRow moved = std::move(m_rows[std::size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            // Compared before the new row goes in, but signalled after endMoveRows, when index(i)
            // refers to the moved row.
            const bool changed = !(moved == want);
            m_rows.insert(m_rows.begin() + i, want);
            endMoveRows();
            if (changed)
                emit dataChanged(index(i), index(i));
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(m_rows.begin() + i, want);
            endInsertRows();
        }
    }
    // Has to come before the touchSession calls below, which look up positions in these maps.
    indexRows();

    // Sessions whose own fields changed since they were last shown.
    QHash<QString, Session> seen;
    for (const SessionRow& row : m_rows) {
        if (row.sessionId.isEmpty())
            continue;
        const Session* current = session(row.sessionId);
        if (!current)
            continue;
        // A session with no earlier snapshot gets no signal here.
        const auto before = m_seen.constFind(row.sessionId);
        if (before != m_seen.constEnd() && !(*before == *current))
            touchSession(row.sessionId);
        seen.insert(row.sessionId, *current);
    }
    m_seen = std::move(seen);
    refreshGitCounts();
    // Keeping a copy holds a share of the list's data, so a later write to the store's list
    // detaches it. onSessionsChanged uses that to recognise an untouched list.
    m_builtFrom = m_storage ? m_storage->state().sessionListViewData : std::nullopt;
    m_structureDirty = false;

    // Signals about the model's own properties come last, when rows, maps and snapshots agree.
    // optionsChanged is sent on each rebuild, whether or not an option differs.
    m_ready = ready();
    if (wasReady != m_ready)
        emit readyChanged();
    if (oldCount != int(m_rows.size()))
        emit countChanged();
    emit optionsChanged();
}

void SessionListModel::onSessionsChanged() {
    if (!m_storage)
        return;
    const auto& list = m_storage->state().sessionListViewData;
    // Sharing data with the list last built from proves equality without comparing elements. A
    // pending machine change or a model that is not ready rules the shortcut out.
    const bool sameList =
        !m_structureDirty && m_ready && list && m_builtFrom && list->isSharedWith(*m_builtFrom);
    // The sessions that changed in place were each announced (sessionUpdated) and refreshed already.
    if (sameList && !m_placementChanged)
        return;
    // Cleared before rebuilding, so the call queued by onSessionUpdated finds nothing left to do.
    m_placementChanged = false;
    rebuild();
}

void SessionListModel::onSessionUpdated(const QString& id) {
    const Session* current = session(id);
    const auto before = m_seen.find(id);
    // A session without a snapshot has no row to refresh; it enters m_seen through rebuild.
    if (!current || before == m_seen.end())
        return;
    // Unchanged, unless its messages (and so its project's latest time) may have moved.
    if (*before == *current && !m_storage->sessionMessages(id))
        return;
    // The snapshot is left at its old value on this path, so rebuild still sees the difference and
    // signals the session's row.
    if (placementDiffers(*before, *current)) {
        // Rebuilt once the store's list follows (within the same change), or now when it will not.
        m_placementChanged = true;
        // Runs from the event loop, after the store's current change. Several updates may each
        // queue a call, but the first to run clears the flag and the others do nothing. With this
        // as context, the call is dropped if the model is destroyed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_placementChanged) {
                    m_placementChanged = false;
                    rebuild();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    *before = *current;
    // The snapshot is already up to date, so a later rebuild does not signal the same change
    // again.
    touchSession(id);
}

// With no roles given, the session's row is redrawn in full and its project header for the four
// roles drawn from its sessions. With roles given, just the header is signalled. An id without a
// row or a project is ignored.
void SessionListModel::touchSession(const QString& id, const QList<int>& roles) {
    const int row = m_rowByKey.value(QStringLiteral("session-") + id, -1);
    if (row >= 0 && roles.isEmpty())
        emit dataChanged(index(row), index(row));
    const QString project = m_projectKeyBySession.value(id);
    if (!project.isEmpty()) {
        const QModelIndex at = index(m_rowByKey.value(project));
        emit dataChanged(
            at, at,
            roles.isEmpty() ? QList<int>{TimeTextRole, GitAddedRole, GitRemovedRole, HeadFlavorRole} : roles);
    }
}

// Project headers whose line counts differ from what they last showed.
void SessionListModel::refreshGitCounts() {
    QHash<QString, QPair<int, int>> counts;
    for (const SessionRow& row : m_rows) {
        if (row.kind != SessionRow::Kind::Project)
            continue;
        const QModelIndex at = index(m_rowByKey.value(row.key));
        // Read through data(), so the comparison uses the same numbers a view would get.
        const QPair<int, int> now{data(at, GitAddedRole).toInt(), data(at, GitRemovedRole).toInt()};
        const auto before = m_gitCounts.constFind(row.key);
        if (before != m_gitCounts.constEnd() && *before != now)
            emit dataChanged(at, at, {GitAddedRole, GitRemovedRole});
        counts.insert(row.key, now);
    }
    // Replacing the whole map also forgets projects that no longer have a row.
    m_gitCounts = std::move(counts);
}

void SessionListModel::setSelectedSessionId(const QString& id) {
    if (id == m_selected)
        return;
    const QString previous = m_selected;
    // Set before the signals, because data() compares with m_selected when the view reads the role
    // again.
    m_selected = id;
    for (const QString& sessionId : {previous, id}) {
        const int row = m_rowByKey.value(QStringLiteral("session-") + sessionId, -1);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
    emit selectedSessionIdChanged();
}

void SessionListModel::refreshTimes() {
    if (m_rows.empty())
        return;
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {TimeTextRole, StatusTextRole});
}

// Every status says "disconnected" while the realtime channel is down.
void SessionListModel::refreshStatuses() {
    // Without a storage the channel counts as up, in line with statusOf.
    const bool down = m_storage && m_storage->isChannelDown();
    if (down == m_channelDown)
        return;
    m_channelDown = down;
    if (!m_rows.empty())
        emit dataChanged(
            index(0), index(int(m_rows.size()) - 1),
            {ConnectedRole, StatusTextRole, StatusColorRole, StatusDotColorRole, IsPulsingRole, StateRole});
}

void SessionListModel::refreshDay() {
    if (m_storage)
        m_storage->refreshDayHeaders();
    // The timer fires once, so it has to be armed again for the next day.
    scheduleMidnight();
}

void SessionListModel::scheduleMidnight() {
    const QTimeZone zone = m_storage ? m_storage->zone() : QTimeZone::systemTimeZone();
    const QDateTime current = QDateTime::fromMSecsSinceEpoch(now(), zone);
    // Midnight is taken in the store's time zone. At 23:59:30 the wait is 30,000 + 1,000 = 31,000
    // ms. The cap is 86,400,000 ms, so on a 25-hour day the timer can fire before midnight;
    // refreshDay then arms it for the rest.
    const QDateTime midnight(current.date().addDays(1), QTime(0, 0), zone);
    // A second late, so that the new day has surely begun.
    m_midnight.start(int(std::min<qint64>(current.msecsTo(midnight) + 1000, 24LL * 3600 * 1000)));
}

int SessionListModel::rowOf(const QString& key) const {
    return m_rowByKey.value(key, -1);
}

int SessionListModel::sessionRowFrom(int row, int step) const {
    // A step of 0 would never leave the loop below.
    if (step == 0)
        return row;
    // Skips rows without a session id. For project, A, day header, B, going from row 1 with step 1
    // gives 3; with no session in that direction the starting row is returned.
    for (int next = row + step; next >= 0 && next < int(m_rows.size()); next += step)
        if (!m_rows[std::size_t(next)].sessionId.isEmpty())
            return next;
    return row;
}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const SessionRow& row = m_rows[std::size_t(index.row())];
    // Answers in three stages: roles stored in the row for any kind, then project roles, then
    // roles that need the session from the store.
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case KeyRole:
        return row.key;
    case SessionIdRole:
        return row.sessionId;
    case TitleRole:
        return row.title;
    case MachineNameRole:
        return row.machineName;
    case ShowMachineRole:
        // The machine's name is of use just where a card mixes machines, and then once per
        // machine.
        return row.firstOfMachine && row.machinesInCard > 1;
    case RoundedTopRole:
        return row.roundedTop;
    case RoundedBottomRole:
        return row.roundedBottom;
    case SelectedRole:
        return !row.sessionId.isEmpty() && row.sessionId == m_selected;
    case HeadSessionIdRole:
        // value(0) gives an empty string for a project without sessions.
        return row.projectSessions.value(0);
    default:
        break;
    }
    if (row.kind == SessionRow::Kind::Project) {
        switch (role) {
        case TimeTextRole:
            return m_storage
                       ? formatRelativeListTime(projectLatestTime(m_storage->state(), row.projectSessions),
                                                now(), m_storage->zone(), t(QStringLiteral("time.yesterday")))
                       : QString();
        case GitAddedRole:
        case GitRemovedRole: {
            const QJsonObject git = gitStatusOf(row.projectSessions.value(0));
            // Without a recorded update time the counts are reported as 0. They come from the
            // project's first session, which stands for the whole project.
            if (git.value("lastUpdatedAt").toDouble() == 0)
                return 0;
            return git.value(role == GitAddedRole ? "unstagedLinesAdded" : "unstagedLinesRemoved").toInt();
        }
        case HeadFlavorRole: {
            const Session* head = session(row.projectSessions.value(0));
            return head ? head->metadataText(QStringLiteral("flavor")) : QString();
        }
        default:
            return {};
        }
    }
    // A row whose session the store no longer finds gives empty values until the next rebuild.
    const Session* s = session(row.sessionId);
    if (!s)
        return {};
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return getSessionName(*s);
    case SubtitleRole:
        return getSessionSubtitle(*s);
    case AvatarIdRole:
        return getSessionAvatarId(*s);
    case FlavorRole:
        return s->metadataText(QStringLiteral("flavor"));
    case HasDraftRole:
        return s->draft.has_value();
    case TaskBadgeRole:
        return taskBadge(*s);
    case ConnectedRole:
    case StatusTextRole:
    case StatusColorRole:
    case StatusDotColorRole:
    case IsPulsingRole:
    case StateRole: {
        // The six status roles come from one computed status, so they follow the same rules; it is
        // computed anew for each role asked for.
        const SessionStatus status = statusOf(*s);
        switch (role) {
        case ConnectedRole:
            return status.isConnected;
        case StatusTextRole:
            return status.statusText;
        case StatusColorRole:
            return status.statusColor;
        case StatusDotColorRole:
            return status.statusDotColor;
        case IsPulsingRole:
            return status.isPulsing;
        default:
            return status.state;
        }
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    // Replaces the default names, so QML reaches just the roles listed here. A new role needs an
    // entry here as well as a case in data().
    return {{KindRole, "kind"},
            {KeyRole, "key"},
            {SessionIdRole, "sessionId"},
            {TitleRole, "title"},
            {NameRole, "name"},
            {SubtitleRole, "subtitle"},
            {AvatarIdRole, "avatarId"},
            {FlavorRole, "flavor"},
            {ConnectedRole, "connected"},
            {HasDraftRole, "hasDraft"},
            {StatusTextRole, "statusText"},
            {StatusColorRole, "statusColor"},
            {StatusDotColorRole, "statusDotColor"},
            {IsPulsingRole, "isPulsing"},
            {StateRole, "state"},
            {TaskBadgeRole, "taskBadge"},
            {MachineNameRole, "machineName"},
            {ShowMachineRole, "showMachine"},
            {TimeTextRole, "timeText"},
            {GitAddedRole, "gitAdded"},
            {GitRemovedRole, "gitRemoved"},
            {HeadSessionIdRole, "headSessionId"},
            {HeadFlavorRole, "headFlavor"},
            {RoundedTopRole, "roundedTop"},
            {RoundedBottomRole, "roundedBottom"},
            {SelectedRole, "selected"}};
}

} // namespace tandry::frame
