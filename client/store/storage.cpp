/*
 * Holds the client's whole state in memory and is where sessions, messages, settings and the other
 * resources are changed. An apply or update method changes state_, brings derived data such as the
 * sorted lists and projects up to date, saves what must outlive the program, and emits its signals
 * last. Messages pass through one reducer per session, whose output is merged into that session's
 * stored messages. The session lists come from order_ and are rebuilt only when its generation, or
 * for the day headers the date, has moved on. Hooks supply the clock, settings sync, user lookups
 * and voice output.
 */
#include "store/storage.h"

#include "store/known_tools.h"
#include "store/persistence.h"
#include "store/session_helpers.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>

namespace tandry {
namespace {

// Skips the cursor's first two characters and reads the rest as a number: "0-42" gives 42. A
// cursor with no number after them gives no value.
std::optional<qint64> feedCounter(const QJsonValue& cursor) {
    if (!cursor.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 counter = cursor.toString().mid(2).toLongLong(&ok);
    return ok ? std::optional<qint64>(counter) : std::nullopt;
}

// The length counts UTF-16 units and does not include the dots.
QString firstCharacters(const QString& text, int length) {
    return text.size() >= length ? text.left(length) + QStringLiteral("...") : text;
}

} // namespace

Storage::Storage(Persistence& persistence, Hooks hooks, QObject* parent)
    : QObject(parent)
    , persistence_(persistence)
    , hooks_(std::move(hooks))
    , projects_([this] { return now(); })
    , order_(hooks_.zone) {
    // Only a standalone store may lack these hooks; setSetting and assumeUsers then manage without
    // them.
    if (!hooks_.standalone && (!hooks_.syncSettings || !hooks_.assumeUsers))
        throw std::invalid_argument("The store needs the sync engine's settings and user hooks");
    const auto stored = persistence_.loadSettings();
    state_.settings = stored.settings;
    state_.settingsVersion = stored.version;
    state_.localSettings = persistence_.loadLocalSettings();
    state_.profile = persistence_.loadProfile();
    // No sessions are known at startup, so the saved drafts and modes wait here until
    // applySessions brings the first ones.
    persistedDrafts_ = persistence_.loadSessionDrafts();
    persistedPermissionModes_ = persistence_.loadSessionPermissionModes();
}

// Milliseconds since the epoch. The hook replaces the system clock for every time the store takes.
qint64 Storage::now() const {
    return hooks_.now ? hooks_.now() : QDateTime::currentMSecsSinceEpoch();
}

// The pointer leads into the session table, so it must not be kept across a change of the
// sessions. Null means that the id is unknown.
const Session* Storage::session(const QString& id) const {
    const auto it = state_.sessions.constFind(id);
    return it == state_.sessions.constEnd() ? nullptr : &it.value();
}

const SessionMessages* Storage::sessionMessages(const QString& id) const {
    const auto it = state_.sessionMessages.constFind(id);
    return it == state_.sessionMessages.constEnd() ? nullptr : &it.value();
}

// Read from the reducer, so it is available even for messages whose session is not known yet.
std::optional<SessionUsage> Storage::sessionUsage(const QString& id) const {
    const auto it = reducers_.constFind(id);
    return it == reducers_.constEnd() ? std::nullopt : it->latestUsage;
}

std::optional<QList<SessionsDataItem>> Storage::sessionsIfReady() const {
    return state_.isDataReady ? state_.sessionsData : std::nullopt;
}

namespace {
// Takes the list by value and sorts that copy; items of equal time keep the order they came in.
template <typename T, typename Time> std::vector<T> newestFirst(std::vector<T> list, Time time) {
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return time(a) > time(b); });
    return list;
}
} // namespace

// Empty until the data is ready, so a partly loaded list is never shown. The sessions are copies.
std::vector<Session> Storage::allSessions() const {
    if (!state_.isDataReady)
        return {};
    return newestFirst(std::vector<Session>(state_.sessions.begin(), state_.sessions.end()),
                       [](const Session& s) { return s.updatedAt(); });
}

// A machine without an "active" member counts as inactive and is left out.
std::vector<QJsonObject> Storage::allMachines() const {
    if (!state_.isDataReady)
        return {};
    std::vector<QJsonObject> active;
    for (const QJsonObject& machine : state_.machines) {
        if (machine.value("active").toBool())
            active.push_back(machine);
    }
    return newestFirst(active, [](const QJsonObject& m) { return m.value("createdAt").toDouble(); });
}

std::vector<QJsonObject> Storage::visibleArtifacts() const {
    if (!state_.isDataReady)
        return {};
    std::vector<QJsonObject> visible;
    for (const QJsonObject& artifact : state_.artifacts) {
        // Only a literal true hides an artifact; a missing or null draft member leaves it visible.
        if (artifact.value("draft") != QJsonValue(true))
            visible.push_back(artifact);
    }
    return newestFirst(visible, [](const QJsonObject& a) { return a.value("updatedAt").toDouble(); });
}

// Neither waits for readiness nor sorts: the users come in the order the store holds them.
std::vector<QJsonObject> Storage::friendsWithStatus(const QString& status) const {
    std::vector<QJsonObject> list;
    for (const QJsonObject& user : state_.friends) {
        if (user.value("status").toString() == status)
            list.push_back(user);
    }
    return list;
}

// Sessions without messages get no entry, rather than a time of 0.
QHash<QString, double> Storage::lastMessageTimes() const {
    QHash<QString, double> times;
    for (auto it = state_.sessionMessages.constBegin(); it != state_.sessionMessages.constEnd(); ++it) {
        if (!it->messages.isEmpty())
            times.insert(it.key(), it->messages.at(0)->createdAt);
    }
    return times;
}

// Creates the reducer on first use. Callers keep the reference across mergeChanged, whose own call
// then finds the entry and inserts nothing.
ReducerState& Storage::reducerFor(const QString& sessionId) {
    auto it = reducers_.find(sessionId);
    if (it == reducers_.end()) {
        ReducerState state = createReducer();
        state.now = [this] {
            return now();
        };
        state.makeLocalId = hooks_.makeLocalId;
        it = reducers_.insert(sessionId, std::move(state));
    }
    return it.value();
}

// Stores the reducer's changed items by time and returns them in the order they were given.
// Without records, as when only the agent state changed, ties keep the reducer's order.
QList<MessagePtr> Storage::mergeChanged(const QString& sessionId,
                                        const std::vector<MessagePtr>& changedMessages,
                                        const std::vector<NormalizedMessage>& records) {
    // Creates the session's entry if it has none.
    SessionMessages& entry = state_.sessionMessages[sessionId];
    QList<MessagePtr> merged(changedMessages.begin(), changedMessages.end());
    // Oldest first, so that a whole session's batch is a run of appends rather than inserts into the middle.
    std::vector<std::pair<MessagePtr, qsizetype>> oldestFirst;
    oldestFirst.reserve(changedMessages.size());
    for (const MessagePtr& message : changedMessages)
        oldestFirst.emplace_back(message, 0);
    std::stable_sort(oldestFirst.begin(), oldestFirst.end(),
                     [](const auto& a, const auto& b) { return a.first->createdAt < b.first->createdAt; });
    // The reducer makes a batch's texts before its tool calls, so items of equal time are put back in the
    // order of the records they came from; items from one record, or from no record, keep the order they came
    // in. Only a run of equal times with items of more than one record needs the records' order, which is
    // looked up then (a whole session's batch has thousands of runs, nearly all from one record each).
    const ReducerState& reducer = reducerFor(sessionId);
    // One past the last record's position, so items that came from no record sort behind those
    // that did.
    const qsizetype none = qsizetype(records.size());
    // Gives the id of the record an item was made from, or null if the reducer knows of none. The
    // pointer leads into the reducer's table, which stays unchanged throughout this method.
    const auto realIdOf = [&](const MessagePtr& message) -> const QString* {
        const auto made = reducer.messages.constFind(message->id);
        return made == reducer.messages.constEnd() || !made->realID ? nullptr : &*made->realID;
    };
    QHash<QString, qsizetype> recordPosition;
    // Walks through runs of equal time, from first up to but not including end: times 5, 5, 7 give
    // the runs [0, 2) and [2, 3).
    for (size_t first = 0; first < oldestFirst.size();) {
        size_t end = first + 1;
        while (end < oldestFirst.size() &&
               oldestFirst[end].first->createdAt == oldestFirst[first].first->createdAt)
            ++end;
        if (end - first > 1 && !records.empty()) {
            const QString* firstId = realIdOf(oldestFirst[first].first);
            bool oneRecord = true;
            for (size_t i = first + 1; i < end && oneRecord; ++i) {
                const QString* id = realIdOf(oldestFirst[i].first);
                // Two items share a record when neither has an id or both have the same one.
                oneRecord = (id == nullptr) == (firstId == nullptr) && (!id || *id == *firstId);
            }
            if (!oneRecord) {
                if (recordPosition.isEmpty()) {
                    recordPosition.reserve(none);
                    // If an id occurs twice among the records, its last position counts.
                    for (qsizetype i = 0; i < none; ++i)
                        recordPosition.insert(records[size_t(i)].id, i);
                }
                for (size_t i = first; i < end; ++i) {
                    const QString* id = realIdOf(oldestFirst[i].first);
                    // Say record 0 made a tool call and record 1 a text of equal time, and the
                    // reducer gave the text first. Their positions are 1 and 0, so the sort puts
                    // the tool call back in front.
                    oldestFirst[i].second = id ? recordPosition.value(*id, none) : none;
                }
                std::stable_sort(oldestFirst.begin() + qsizetype(first), oldestFirst.begin() + qsizetype(end),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            }
        }
        first = end;
    }
    // Makes room once for the whole batch instead of growing during the run of appends.
    entry.messages.reserveMore(qsizetype(oldestFirst.size()));
    for (const auto& [message, position] : oldestFirst)
        entry.messages.upsert(message);
    return merged;
}

// ---- sessions ----

Session Storage::withLocalFields(const Session& incoming, const Session* old,
                                 const QHash<QString, QString>& persistedDrafts,
                                 const QHash<QString, QString>& persistedModes) {
    const QString id = incoming.id();
    Session next = incoming;
    // What the store already holds wins over the saved value, which wins over the incoming one.
    // Otherwise a server update would wipe the text being typed.
    if (old && old->draft)
        next.draft = old->draft;
    else if (persistedDrafts.contains(id))
        next.draft = persistedDrafts.value(id);
    if (old && old->permissionMode)
        next.permissionMode = old->permissionMode;
    else if (persistedModes.contains(id))
        next.permissionMode = persistedModes.value(id);
    // After this the permission mode is always set on a stored session.
    if (!next.permissionMode)
        next.permissionMode = QStringLiteral("default");
    // The model and effort modes have no saved copy here, so an update keeps them only by way of
    // the old session. modesAt goes with them, as it dates those choices.
    if (old) {
        if (old->modelMode)
            next.modelMode = old->modelMode;
        if (old->effortMode)
            next.effortMode = old->effortMode;
        if (old->modesAt)
            next.modesAt = old->modesAt;
    }
    return next;
}

// Runs the same merge as applySessions, so differences in fields that the store would keep anyway
// do not count. An unknown session is never held.
bool Storage::holdsAsApplied(const Session& session) const {
    const auto stored = state_.sessions.constFind(session.id());
    if (stored == state_.sessions.constEnd())
        return false;
    return withLocalFields(session, &stored.value(), {}, {}) == stored.value();
}

void Storage::applySessions(const std::vector<Session>& incoming) {
    // Saved values are used just for the batch that fills an empty store; after that the sessions
    // themselves carry them.
    const QHash<QString, QString> persistedDrafts =
        state_.sessions.isEmpty() ? persistedDrafts_ : QHash<QString, QString>();
    const QHash<QString, QString> persistedModes =
        state_.sessions.isEmpty() ? persistedPermissionModes_ : QHash<QString, QString>();
    // An empty batch leaves the saved values waiting for the first real one.
    if (!incoming.empty()) {
        persistedDrafts_.clear();
        persistedPermissionModes_.clear();
    }
    std::vector<std::pair<QString, std::optional<Session>>> previous;
    std::vector<std::pair<QString, QList<MessagePtr>>> changedMessages;

    for (const Session& in : incoming) {
        const QString id = in.id();
        const auto stored = state_.sessions.constFind(id);
        // Points into the table, so it must be used up before the insert below, which overwrites
        // the session.
        const Session* old = stored == state_.sessions.constEnd() ? nullptr : &stored.value();
        Session next = withLocalFields(in, old, persistedDrafts, persistedModes);
        // The old version is copied because the second pass compares agent states after the new
        // one has replaced it.
        previous.emplace_back(id, old ? std::optional<Session>(*old) : std::nullopt);
        // Has to come before the move on the next line, which empties next.
        order_.place(next);
        state_.sessions.insert(id, std::move(next));
    }
    rebuildSessionsData();

    for (const auto& [id, old] : previous) {
        Session& session = state_.sessions[id];
        // Without message entries there is nothing to merge a permission request into. When
        // messages arrive later, applyMessages passes the agent state along with them.
        if (!state_.sessionMessages.contains(id) || session.agentState.isEmpty())
            continue;
        // An old session without a version counts as version 0.
        const double oldVersion = old && old->hasAgentStateVersion() ? old->agentStateVersion() : 0;
        // Only a newer agent state is reduced: from version 3, another 3 is skipped and 4 goes on.
        // A session seen for the first time always goes on.
        if (old && !(session.agentStateVersion() > oldVersion))
            continue;
        if (hooks_.voiceRunsFor && hooks_.voiceSendText && hooks_.voiceRunsFor(id)) {
            const QJsonObject before = old ? old->agentState.value("requests").toObject() : QJsonObject{};
            const QJsonObject after = session.agentState.value("requests").toObject();
            for (auto it = after.begin(); it != after.end(); ++it) {
                // Requests that were already open before are not announced again.
                if (!before.contains(it.key()))
                    hooks_.voiceSendText(QStringLiteral("Claude is requesting permission to use the %1 tool")
                                             .arg(it.value().toObject().value("tool").toString()));
            }
        }
        ReducerState& reducer = reducerFor(id);
        // No records are passed: only the agent state is new, and the reducer returns the items it
        // changes.
        const ReducerResult result = tandry::reducer(reducer, {}, session.agentState);
        const QList<MessagePtr> merged = mergeChanged(id, result.messages);
        if (reducer.latestUsage)
            session.latestUsage = reducer.latestUsage;
        if (!merged.isEmpty())
            changedMessages.emplace_back(id, merged);
    }
    rebuildSessionListViewData();
    // Naming the batch lets the project update stay with these sessions if the machines' metadata
    // is unchanged.
    updateProjects(&incoming);
    // Readers hear of the change only once the whole state is consistent again.
    for (const auto& [id, merged] : changedMessages)
        emit sessionMessagesChanged(id, merged);
    // Each session given, so that a reader can refresh just those without comparing every session.
    for (const auto& entry : previous)
        emit sessionUpdated(entry.first);
    emit sessionsChanged();
    emit sessionListViewDataChanged();
    emit changed();
}

// Readiness is reached once and never withdrawn here; later calls emit nothing. The list signal is
// needed because SessionListModel shows no rows until now.
void Storage::applyReady() {
    if (state_.isDataReady)
        return;
    state_.isDataReady = true;
    emit isDataReadyChanged();
    emit sessionListViewDataChanged();
    emit changed();
}

ApplyMessagesResult Storage::applyMessages(const QString& sessionId,
                                           const std::vector<NormalizedMessage>& records) {
    ReducerState& reducer = reducerFor(sessionId);
    // Messages may arrive before their session. They are reduced without an agent state and stored
    // all the same, and applySessions supplies the state later.
    const auto known = state_.sessions.find(sessionId);
    const bool isKnown = known != state_.sessions.end();
    const ReducerResult result = tandry::reducer(reducer, records,
                                                 isKnown ? std::optional<QJsonObject>(known->agentState)
                                                         : std::optional<QJsonObject>());
    const QList<MessagePtr> merged = mergeChanged(sessionId, result.messages, records);
    if (isKnown && (result.todos || reducer.latestUsage)) {
        if (result.todos)
            known->todos = result.todos;
        if (reducer.latestUsage)
            known->latestUsage = reducer.latestUsage;
    }
    // Set even for an empty batch, so a session without messages also counts as loaded.
    state_.sessionMessages[sessionId].isLoaded = true;

    ApplyMessagesResult answer;
    answer.hasReadyEvent = result.hasReadyEvent;
    for (const MessagePtr& message : result.messages)
        answer.changed << message->id;
    emit sessionMessagesChanged(sessionId, merged);
    // An unknown session has no row or fields to refresh, so only its messages are announced.
    if (isKnown)
        emit sessionUpdated(sessionId);
    emit changed();
    sendVoiceContext(sessionId, result.messages);
    return answer;
}

// Tells a running voice session what changed, one line per item, joined into a single call. It
// does nothing unless both hooks are set and voice runs for this very session.
void Storage::sendVoiceContext(const QString& sessionId, const std::vector<MessagePtr>& changedMessages) {
    if (changedMessages.empty() || !hooks_.voiceRunsFor || !hooks_.voiceSendContext ||
        !hooks_.voiceRunsFor(sessionId))
        return;
    QStringList lines;
    for (const MessagePtr& message : changedMessages) {
        switch (message->kind) {
        case Message::Kind::UserText:
            lines << QStringLiteral("Lorvin: ") + firstCharacters(message->text, 800);
            break;
        case Message::Kind::AgentText:
            lines << QStringLiteral("Assistant: ") + firstCharacters(message->text, 800);
            break;
        case Message::Kind::ToolCall:
            lines << QStringLiteral("Assistant used tool: ") +
                         (message->tool && !message->tool->name.isEmpty() ? message->tool->name
                                                                          : QStringLiteral("unknown"));
            break;
        // Events add no line, so a batch of nothing but events sends nothing.
        case Message::Kind::AgentEvent:
            break;
        }
    }
    if (!lines.isEmpty())
        hooks_.voiceSendContext(lines.join('\n'));
}

// Follows the tool use id to the reducer's local message id, then to the stored message and its
// tool name. A break anywhere in that chain answers true, so an unknown call is treated as one
// that may change something.
bool Storage::isMutableToolCall(const QString& sessionId, const QString& toolUseId) const {
    const auto reducer = reducers_.constFind(sessionId);
    const SessionMessages* entry = sessionMessages(sessionId);
    if (reducer == reducers_.constEnd() || !entry)
        return true;
    const QString localId = reducer->toolIdToMessageId.value(toolUseId);
    const MessagePtr message = localId.isEmpty() ? nullptr : entry->messages.find(localId);
    if (!message || message->kind != Message::Kind::ToolCall || !message->tool ||
        message->tool->name.isEmpty())
        return true;
    return isMutableTool(message->tool->name);
}

// Does not wait for readiness and does not sort, unlike allSessions.
std::vector<Session> Storage::getActiveSessions() const {
    std::vector<Session> active;
    for (const Session& session : state_.sessions) {
        if (session.active())
            active.push_back(session);
    }
    return active;
}

// Clears the session from every table that is kept by session id, the saved drafts and modes
// included. Leaving its reducer behind would let old items affect a session that came back under
// the same id.
void Storage::deleteSession(const QString& sessionId) {
    const bool known = state_.sessions.remove(sessionId) > 0;
    order_.remove(sessionId);
    state_.sessionMessages.remove(sessionId);
    state_.sessionGitStatus.remove(sessionId);
    reducers_.remove(sessionId);
    // The saved maps are read back and written only if they held the session, which spares
    // needless writes.
    QHash<QString, QString> drafts = persistence_.loadSessionDrafts();
    if (drafts.remove(sessionId))
        persistence_.saveSessionDrafts(drafts);
    QHash<QString, QString> modes = persistence_.loadSessionPermissionModes();
    if (modes.remove(sessionId))
        persistence_.saveSessionPermissionModes(modes);
    rebuildSessionsData();
    rebuildSessionListViewData();
    // Passing no batch forces a full project update, which is needed because the shorter path only
    // adds sessions and cannot take one away.
    if (known)
        updateProjects();
    emit sessionRemoved(sessionId);
    emit sessionsChanged();
    emit sessionListViewDataChanged();
    emit changed();
}

void Storage::updateSessionDraft(const QString& sessionId, const QString& text) {
    const auto it = state_.sessions.find(sessionId);
    if (it == state_.sessions.end())
        return;
    // Text of nothing but spaces clears the draft; any other text is stored as typed, surrounding
    // spaces included.
    it->draft = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    persistDrafts();
    // A draft does not affect the order, so this rebuilds the list only if the date has changed
    // meanwhile.
    rebuildSessionListViewData();
    emit sessionUpdated(sessionId);
    emit sessionListViewDataChanged();
    emit changed();
}

// Replaces the saved map as a whole, so a cleared draft disappears by simply not being collected.
void Storage::persistDrafts() {
    QHash<QString, QString> drafts;
    for (const Session& session : state_.sessions) {
        if (session.draft)
            drafts.insert(session.id(), *session.draft);
    }
    persistence_.saveSessionDrafts(drafts);
}

void Storage::persistPermissionModes() {
    QHash<QString, QString> modes;
    for (const Session& session : state_.sessions) {
        // The default is not written, because withLocalFields fills it in again for a session with
        // no saved mode.
        if (session.permissionMode && *session.permissionMode != QLatin1String("default"))
            modes.insert(session.id(), *session.permissionMode);
    }
    persistence_.saveSessionPermissionModes(modes);
}

// Sets whichever mode the member pointer names and dates the choice with the current time. That
// date is what keeps an older message from undoing it in applySessionModesFromMessage.
bool Storage::setSessionMode(const QString& sessionId, std::optional<QString> Session::*field,
                             const QString& mode) {
    const auto it = state_.sessions.find(sessionId);
    if (it == state_.sessions.end())
        return false;
    (*it).*field = mode;
    it->modesAt = double(now());
    return true;
}

void Storage::updateSessionPermissionMode(const QString& sessionId, const QString& mode) {
    if (!setSessionMode(sessionId, &Session::permissionMode, mode))
        return;
    // The permission mode is the only one of the three modes written to disk.
    persistPermissionModes();
    emit sessionUpdated(sessionId);
    emit changed();
}

void Storage::updateSessionModelMode(const QString& sessionId, const QString& mode) {
    if (!setSessionMode(sessionId, &Session::modelMode, mode))
        return;
    emit sessionUpdated(sessionId);
    emit changed();
}

void Storage::updateSessionEffortMode(const QString& sessionId, const QString& mode) {
    if (!setSessionMode(sessionId, &Session::effortMode, mode))
        return;
    emit sessionUpdated(sessionId);
    emit changed();
}

// Takes over the modes a message was sent with, if it is newer than the last choice. With modesAt
// at 1000, a message of 1000 is ignored and one of 1001 is applied.
void Storage::applySessionModesFromMessage(const QString& sessionId, const QJsonObject& meta, double at) {
    const auto it = state_.sessions.find(sessionId);
    if (it == state_.sessions.end() || !(at > it->modesAt.value_or(0)))
        return;
    it->modesAt = at;
    // Read before the changes below, so the modes are saved only if the effective one really
    // differs afterwards.
    const QString before = it->effectivePermissionMode();
    const QString permissionMode = meta.value("permissionMode").toString();
    if (!permissionMode.isEmpty())
        it->permissionMode = permissionMode;
    const QString modelMode = meta.value("modelMode").toString();
    if (!modelMode.isEmpty())
        it->modelMode = modelMode;
    // An absent effort leaves the current one alone, while an explicit null sets it back to
    // "default".
    if (meta.contains("effort")) {
        const QJsonValue effort = meta.value("effort");
        it->effortMode = effort.isNull() ? QStringLiteral("default") : effort.toString();
    }
    if (it->effectivePermissionMode() != before)
        persistPermissionModes();
    emit sessionUpdated(sessionId);
    emit changed();
}

// Records the status for both the session and its project; updateSessionProjectGitStatus touches
// the project alone.
void Storage::applyGitStatus(const QString& sessionId, const QJsonValue& status) {
    state_.sessionGitStatus.insert(sessionId, status);
    projects_.updateSessionProjectGitStatus(sessionId, status);
    emit gitStatusChanged(sessionId);
    emit projectsChanged();
    emit changed();
}

void Storage::updateSessionProjectGitStatus(const QString& sessionId, const QJsonValue& status) {
    projects_.updateSessionProjectGitStatus(sessionId, status);
    emit projectsChanged();
    emit changed();
}

// Does nothing while the order stands at the generation the list was built from, so callers may
// call it freely.
void Storage::rebuildSessionsData() {
    if (sessionsDataGeneration_ == order_.generation())
        return;
    QList<SessionsDataItem> data;
    for (const bool active : {true, false}) {
        const auto& group = order_.byCreatedAt(active);
        // An empty group gets no title. Two active sessions and one inactive give five items:
        // "online", two ids, "offline", one id.
        if (group.empty())
            continue;
        data.reserve(data.size() + qsizetype(group.size()) + 1);
        data << SessionsDataItem{active ? QStringLiteral("online") : QStringLiteral("offline"), {}};
        for (const SessionOrder::Key& key : group)
            data << SessionsDataItem{{}, key.id};
    }
    state_.sessionsData = data;
    sessionsDataGeneration_ = order_.generation();
}

// Picks up a change of date when no session has changed. Comparing the lists keeps the signals
// back if the headers still read the same.
void Storage::refreshDayHeaders() {
    const auto before = state_.sessionListViewData;
    rebuildSessionListViewData();
    if (before == state_.sessionListViewData)
        return;
    emit sessionListViewDataChanged();
    emit changed();
}

// The list goes stale in two ways: the order changes, or the date moves on and headers relative to
// today no longer fit.
void Storage::rebuildSessionListViewData() {
    const QDate today = QDateTime::fromMSecsSinceEpoch(now(), hooks_.zone).date();
    if (listViewGeneration_ == order_.generation() && listViewToday_ == today)
        return;
    QList<SessionListViewItem> items;
    const auto& active = order_.byUpdatedAt(true);
    // All active sessions share one leading item; without any, that item is left out.
    if (!active.empty()) {
        SessionListViewItem item;
        item.type = SessionListViewItem::Type::ActiveSessions;
        item.sessions.reserve(qsizetype(active.size()));
        for (const auto& entry : active)
            item.sessions << entry.first.id;
        items << item;
    }
    // A null date differs from every real day, so the first session always opens a header.
    QDate runDay;
    for (const auto& [key, updateDay] : order_.byUpdatedAt(false)) {
        // A session stamped after today by a server clock ahead of ours joins today's run.
        const QDate day = std::min(updateDay, today);
        // Sessions come newest first, so those of one day lie together and a new header is due
        // only when the day changes. The days 4, 4 and 2 May give a header, two sessions, a header
        // and one session.
        if (day != runDay || items.isEmpty()) {
            runDay = day;
            SessionListViewItem header;
            header.type = SessionListViewItem::Type::Header;
            header.title = sessionListHeaderTitle(day, today);
            items << header;
        }
        SessionListViewItem item;
        item.sessionId = key.id;
        items << item;
    }
    state_.sessionListViewData = items;
    listViewGeneration_ = order_.generation();
    listViewToday_ = today;
}

// Assigns sessions to projects, either just the given ones or all of them. Without a list, or if a
// machine's metadata differs from the last full update, everything is assigned anew.
void Storage::updateProjects(const std::vector<Session>* changed) {
    QHash<QString, QJsonObject> metadata;
    for (const QJsonObject& machine : state_.machines) {
        if (machine.value("metadata").isObject())
            metadata.insert(machine.value("id").toString(), machine.value("metadata").toObject());
    }
    if (changed && metadata == projectMachineMetadata_) {
        // Sessions that did not change keep their project, and none went away.
        for (const Session& in : *changed) {
            // Takes the stored session rather than the incoming one, as it carries the local
            // fields. It must already be in the store, or the lookup would create an empty one.
            const Session& session = state_.sessions[in.id()];
            const auto machine = metadata.constFind(session.metadataText("machineId"));
            projects_.addSession(session, machine == metadata.constEnd()
                                              ? std::nullopt
                                              : std::optional<QJsonObject>(machine.value()));
        }
    } else {
        const std::vector<Session> sessions(state_.sessions.begin(), state_.sessions.end());
        projects_.updateSessions(sessions, metadata);
        // Remembered so that the next call can tell whether the shorter path still holds.
        projectMachineMetadata_ = metadata;
    }
    emit projectsChanged();
}

// ---- settings and profile ----

void Storage::applySettingsLocal(const QJsonObject& delta) {
    // The version is saved as it stands, or as 0 if there is none. It does not advance, so the
    // next newer version from the server still gets through applySettings.
    state_.settings = tandry::applySettings(state_.settings, delta);
    persistence_.saveSettings(state_.settings, state_.settingsVersion.value_or(0));
    emit settingsChanged();
    emit changed();
}

// Replaces the settings whole if the version is newer: with 7 held, another 7 is dropped and 8 is
// taken. With no version held, whatever comes is taken.
void Storage::applySettings(const Settings& settings, double version) {
    if (state_.settingsVersion && !(*state_.settingsVersion < version))
        return;
    state_.settings = settings;
    state_.settingsVersion = version;
    persistence_.saveSettings(settings, version);
    emit settingsChanged();
    emit changed();
}

// Local settings carry no version, so each delta simply applies on top.
void Storage::applyLocalSettings(const QJsonObject& delta) {
    state_.localSettings = tandry::applyLocalSettings(state_.localSettings, delta);
    persistence_.saveLocalSettings(state_.localSettings);
    emit localSettingsChanged();
    emit changed();
}

void Storage::setSetting(const QString& key, const QVariant& value) {
    const QJsonObject delta{{key, QJsonValue::fromVariant(value)}};
    // With the hook set, nothing changes in the store at this point: the sync side receives the
    // delta and decides what to apply.
    if (hooks_.syncSettings)
        hooks_.syncSettings(delta);
    else
        applySettingsLocal(delta);
}

void Storage::setLocalSetting(const QString& key, const QVariant& value) {
    applyLocalSettings(QJsonObject{{key, QJsonValue::fromVariant(value)}});
}

void Storage::applyProfile(const Profile& profile) {
    state_.profile = profile;
    persistence_.saveProfile(profile);
    emit profileChanged();
    emit changed();
}

// ---- other resources ----

void Storage::applyMachines(const QList<QJsonObject>& machines, bool replace) {
    // Without replace the given machines are merged in and the others stay.
    if (replace)
        state_.machines.clear();
    // A machine with a known id replaces the stored object as a whole.
    for (const QJsonObject& machine : machines)
        state_.machines.insert(machine.value("id").toString(), machine);
    rebuildSessionListViewData();
    emit machinesChanged();
    emit sessionListViewDataChanged();
    emit changed();
}

// Adds or replaces by id and removes nothing; an artifact goes away through deleteArtifact.
void Storage::applyArtifacts(const QList<QJsonObject>& artifacts) {
    for (const QJsonObject& artifact : artifacts)
        state_.artifacts.insert(artifact.value("id").toString(), artifact);
    emit artifactsChanged();
    emit changed();
}

void Storage::deleteArtifact(const QString& id) {
    state_.artifacts.remove(id);
    emit artifactsChanged();
    emit changed();
}

void Storage::applyFriends(const QList<QJsonObject>& friends) {
    for (const QJsonObject& user : friends)
        state_.friends.insert(user.value("id").toString(), user);
    // Set for an empty list too, so having no friends can be told from not having loaded them.
    state_.friendsLoaded = true;
    emit friendsChanged();
    emit changed();
}

// An update names both sides, so the side that is not this account is the friend. If fromUserId is
// our own profile id, toUserId and toUser are used.
void Storage::applyRelationshipUpdate(const QJsonObject& update) {
    const bool fromMe = update.value("fromUserId").toString() == state_.profile.id();
    const QString otherId = update.value(fromMe ? "toUserId" : "fromUserId").toString();
    const QJsonValue otherProfile = update.value(fromMe ? "toUser" : "fromUser");
    if (update.value("action").toString() == QLatin1String("deleted") ||
        update.value("status").toString() == QLatin1String("none")) {
        state_.friends.remove(otherId);
    } else if (otherProfile.isObject()) {
        // Without a profile object for the other side, the stored friend is left as it is.
        state_.friends.insert(otherId, otherProfile.toObject());
    }
    emit friendsChanged();
    emit changed();
}

void Storage::applyUsers(const QHash<QString, QJsonValue>& users) {
    // Entries with known ids are overwritten and the rest are kept.
    state_.users.insert(users);
    emit usersChanged();
    emit changed();
}

void Storage::assumeUsers(const QStringList& userIds) {
    if (hooks_.assumeUsers)
        hooks_.assumeUsers(userIds);
}

void Storage::applyFeedItems(const QList<QJsonObject>& items) {
    // Set before the check for items, so an empty feed also counts as loaded.
    state_.feedLoaded = true;
    if (!items.isEmpty()) {
        QList<QJsonObject>& list = state_.feedItems;
        auto head = state_.feedHead;
        auto tail = state_.feedTail;
        for (const QJsonObject& item : items) {
            const QString repeatKey = item.value("repeatKey").toString();
            if (!repeatKey.isEmpty()) {
                // An item with a repeat key takes the place of earlier ones with the same key.
                // This comes before the id check, so a repeated item with the same id is replaced
                // rather than skipped.
                list.removeIf(
                    [&](const QJsonObject& e) { return e.value("repeatKey").toString() == repeatKey; });
            }
            const QString id = item.value("id").toString();
            const bool present = std::any_of(list.begin(), list.end(), [&](const QJsonObject& e) {
                return e.value("id").toString() == id;
            });
            // Without a repeat key, an item already in the list stays in the form that came first.
            if (!present)
                list << item;
            const auto counter = feedCounter(item.value("cursor"));
            // Such an item is listed but does not move the feed's ends.
            if (!counter)
                continue;
            // The head is the highest counter and the tail the lowest, compared as numbers.
            // Starting from nothing, cursors "0-5", "0-10" and "0-9" give head "0-10" and tail
            // "0-5"; as text, "0-9" would have won.
            if (!head || counter > feedCounter(*head))
                head = item.value("cursor").toString();
            if (!tail || counter < feedCounter(*tail))
                tail = item.value("cursor").toString();
        }
        // Newest first. Items whose cursor has no number count as 0, and equal counters keep their
        // order.
        std::stable_sort(list.begin(), list.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return feedCounter(a.value("cursor")).value_or(0) > feedCounter(b.value("cursor")).value_or(0);
        });
        state_.feedHead = head;
        state_.feedTail = tail;
    }
    emit feedChanged();
    emit changed();
}

// The given state replaces the old one whole; nothing is merged.
void Storage::applyTodos(const QJsonObject& todoState) {
    state_.todoState = todoState;
    state_.todosLoaded = true;
    emit todosChanged();
    emit changed();
}

// A repeated status emits nothing, so readers hear only of real changes.
void Storage::setRealtimeStatus(const QString& status) {
    if (status == state_.realtimeStatus)
        return;
    state_.realtimeStatus = status;
    emit realtimeStatusChanged();
    emit changed();
}

void Storage::setScribeStatus(const QString& status) {
    if (status == state_.scribeStatus)
        return;
    state_.scribeStatus = status;
    emit scribeStatusChanged();
    emit changed();
}

// Unlike the two setters above, a repeated status is still taken and announced, since it also
// renews a time or the failure text.
void Storage::setSocketStatus(const QString& status, const QString& failure) {
    socketStatusReported_ = true;
    // The failure text lives only as long as the "error" status; any other status clears it.
    socketFailure_ = status == QLatin1String("error") ? failure : QString();
    state_.socketStatus = status;
    // Other statuses leave both times alone, so they still tell when the connection was last up
    // and last lost.
    if (status == QLatin1String("connected"))
        state_.socketLastConnectedAt = now();
    else if (status == QLatin1String("disconnected") || status == QLatin1String("error"))
        state_.socketLastDisconnectedAt = now();
    emit socketStatusChanged();
    emit changed();
}

} // namespace tandry
