/*
 * Feeds the sidebar, search, editor and log panels from the rooms store. RoomsStoreView subscribes
 * to the current client's store and calls refresh() when a followed key changes or the client is
 * replaced; each model's refresh() rebuilds its lists from nothing and emits changed(). Edits are
 * written to the store instead of being patched into the lists, and the resulting key change
 * brings them back through refresh(). Methods that need the store do nothing or return an empty or
 * default value while no client is set.
 */
#include "rooms/models/rooms_panels.h"

#include "rooms/audit_log.h"
#include "rooms/models/machine_choices.h"
#include "rooms/models/room_search.h"
#include "rooms/models/sidebar_rows.h"
#include "rooms/relative_time.h"
#include "rooms/rooms_client.h"
#include "rooms/rooms_defaults.h"
#include "rooms/rooms_storage.h"
#include "rooms/schedule.h"
#include "rooms/watchers.h"
#include "store/storage.h"

#include <QDateTime>
#include <QJsonArray>

namespace tandry::rooms {

// An empty `keys` list means that a change to any key triggers refresh().
RoomsStoreView::RoomsStoreView(QStringList keys, QObject* parent)
    : QObject(parent)
    , m_keys(std::move(keys)) {
}

RoomsStoreView::~RoomsStoreView() {
    unsubscribe();
}

// Has to run while m_rooms still points to the old client, because the listener numbers belong to
// that client's store. Zero stands for no activity subscription, so the number is cleared to keep
// it from being used on the next client.
void RoomsStoreView::unsubscribe() {
    if (!m_rooms)
        return;
    m_rooms->storage().unsubscribe(m_listener);
    if (m_activityListener)
        m_rooms->storage().unsubscribeActivity(m_activityListener);
    m_activityListener = 0;
}

// A null client is accepted: the old subscriptions end and refresh() runs with nothing to read.
// roomsChanged() comes last, so its handlers already see the refreshed lists.
void RoomsStoreView::setRooms(RoomsClient* client) {
    if (client == m_rooms)
        return;
    unsubscribe();
    m_rooms = client;
    if (m_rooms) {
        m_listener = m_rooms->storage().subscribe({}, [this](const QString& key) {
            if (m_keys.isEmpty() || m_keys.contains(key))
                refresh();
        });
        // Activity is followed only by models that ask for it. The set of changed threads is
        // ignored and the whole model is refreshed.
        if (followsActivity())
            m_activityListener =
                m_rooms->storage().subscribeActivity([this](const QSet<QString>&) { refresh(); });
    }
    refresh();
    emit roomsChanged();
}

namespace {

// The badge text is empty at zero unread, so a view can test the text alone to decide whether to
// draw it.
QVariantMap rowMap(const SidebarRow& row) {
    return {{"kind", row.kind},
            {"id", row.id},
            {"threadId", row.threadId},
            {"name", row.name},
            {"color", row.color},
            {"avatarUrl", row.avatarUrl},
            {"pinned", row.pinned},
            {"active", row.active},
            {"busy", row.busy},
            {"unread", row.unread},
            {"badge", row.unread > 0 ? unreadBadge(row.unread) : QString()},
            {"mention", row.mention},
            {"preview", row.preview},
            {"detail", row.detail}};
}

QString selfNameOf(const RoomsStorage& storage) {
    const QString name = storage.selfName();
    return name.isEmpty() ? QStringLiteral("You") : name;
}

} // namespace

// These are the keys the rows are built from. If a row starts to depend on another key, it must be
// added here, or the sidebar keeps showing the old value until something else changes.
RoomsSidebarModel::RoomsSidebarModel(QObject* parent)
    : RoomsStoreView({kAgentsKey, kChannelsKey, kThreadsKey, kReadStateKey, kSelfProfileKey}, parent) {
}

// The open thread is not kept in the store, so no key change reports it and the rows have to be
// rebuilt from here.
void RoomsSidebarModel::setActiveThreadId(const QString& id) {
    if (id == m_active)
        return;
    m_active = id;
    refresh();
}

void RoomsSidebarModel::refresh() {
    // Seeding writes, and each write comes back here: it runs before the rows are gathered, so that the
    // nested refresh and this one do not both add them.
    if (RoomsClient* rooms = client(); rooms && !m_seeded) {
        // Set before seeding, since the writes call refresh() again and that nested call would
        // otherwise start seeding as well.
        m_seeded = true;
        rooms->storage().seedDefaultRooms();
    }
    // Cleared outside the client check, so that taking the client away empties the sidebar.
    m_channels.clear();
    m_agents.clear();
    m_working = 0;
    if (RoomsClient* rooms = client()) {
        RoomsStorage& storage = rooms->storage();
        for (const SidebarRow& row : sidebarRows(storage, true, m_active)) {
            m_channels.append(rowMap(row));
            m_working += row.busy ? 1 : 0;
        }
        const QList<SidebarRow> agentRows = sidebarRows(storage, false, m_active);
        for (const SidebarRow& row : agentRows) {
            m_agents.append(rowMap(row));
            m_working += row.busy ? 1 : 0;
        }
        // While something is busy the line counts busy rows of both lists, as in "2 working…".
        // Otherwise it shows the number of agents plus one: three agents give "4 online".
        m_topLine = m_working > 0 ? QString::number(m_working) + QStringLiteral(" working…")
                                  : QStringLiteral("your relay · ") + QString::number(agentRows.size() + 1) +
                                        QStringLiteral(" online");
        m_selfName = selfNameOf(storage);
        m_selfAvatar = storage.selfProfile().value("avatarUrl").toString();
    }
    // Divides the rows into pinned and other ones, keeping their order within each part. The
    // undivided lists stay as they are, because move() reads the pinned order from them.
    const auto split = [](const QVariantList& rows, KeyedRows& pinned, KeyedRows& others) {
        QVariantList on, off;
        for (const QVariant& row : rows)
            (row.toMap().value("pinned").toBool() ? on : off).append(row);
        pinned.setRows(on);
        others.setRows(off);
    };
    split(m_channels, m_pinnedChannelRows, m_channelRows);
    split(m_agents, m_pinnedAgentRows, m_agentRows);
    emit changed();
}

// Every `kind` other than "channel" is taken as an agent, here and in the other methods that have
// this parameter.
void RoomsSidebarModel::togglePinned(const QString& kind, const QString& id) {
    if (RoomsClient* rooms = client())
        kind == u"channel" ? rooms->storage().toggleChannelPinned(id)
                           : rooms->storage().toggleAgentPinned(id);
}

void RoomsSidebarModel::reorder(const QString& kind, const QStringList& ids) {
    if (RoomsClient* rooms = client())
        kind == u"channel" ? rooms->storage().reorderPinnedChannels(ids)
                           : rooms->storage().reorderPinnedAgents(ids);
}

int RoomsSidebarModel::pinnedSlot(int from, qreal distance, int count) const {
    return pinnedDragSlot(from, distance, count);
}

// The namespace is needed: this method hides the free function of the same name, and a plain call
// would call itself without end.
QStringList RoomsSidebarModel::movedTo(const QStringList& ids, int from, int to) const {
    return rooms::movedTo(ids, from, to);
}

// Swaps a pinned row with the one `delta` places away and stores the whole new order: with a, b, c
// pinned, moving b by 1 gives a, c, b. A larger step exchanges two rows and does not shift those
// between them.
void RoomsSidebarModel::move(const QString& kind, const QString& id, int delta) {
    QStringList pinned;
    for (const QVariant& row : kind == u"channel" ? m_channels : m_agents)
        if (row.toMap().value("pinned").toBool())
            pinned.append(row.toMap().value("id").toString());
    const qsizetype at = pinned.indexOf(id);
    const qsizetype to = at + delta;
    // An id that is not pinned has position -1. It stops here, as does a step past either end.
    if (at < 0 || to < 0 || to >= pinned.size())
        return;
    pinned.swapItemsAt(at, to);
    reorder(kind, pinned);
}

// Returns true only when the removed channel or agent was the one on screen, so that the caller
// knows the view has lost its subject.
bool RoomsSidebarModel::remove(const QString& kind, const QString& id) {
    RoomsClient* rooms = client();
    if (!rooms)
        return false;
    RoomsStorage& storage = rooms->storage();
    const auto record = kind == u"channel" ? storage.channel(id) : storage.agent(id);
    if (!record)
        return false;
    const QString threadId = record->value("threadId").toString();
    // Settled before the writes, which notify listeners. A record without a thread never counts as
    // open, although its empty id would equal an empty m_active.
    const bool open = !threadId.isEmpty() && threadId == m_active;
    // The thread is archived, not erased, before its owner goes. openedRemoved() follows both
    // writes, so its handlers find the record already deleted.
    storage.setThreadArchived(threadId, true);
    kind == u"channel" ? storage.deleteChannel(id) : storage.deleteAgent(id);
    if (open)
        emit openedRemoved();
    return open;
}

// The read state is not followed, because no result shows whether a message was read.
RoomsSearchModel::RoomsSearchModel(QObject* parent)
    : RoomsStoreView({kAgentsKey, kChannelsKey, kThreadsKey, kSelfProfileKey}, parent) {
}

void RoomsSearchModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

// Results and status line are rebuilt together, so they always describe the same query. The length
// test matches the one in searchRooms(), which trims the query itself.
void RoomsSearchModel::refresh() {
    m_results.clear();
    const QString trimmed = m_query.trimmed();
    if (RoomsClient* rooms = client(); rooms && trimmed.size() >= 2) {
        // Ages are worked out against this one moment and stay fixed until the next refresh.
        const qint64 now = rooms->storage().clock().nowMs();
        for (const SearchResult& r : searchRooms(rooms->storage(), m_query))
            m_results.append(QVariantMap{{"targetKind", r.targetKind},
                                         {"targetId", r.targetId},
                                         {"targetName", r.targetName},
                                         {"threadId", r.threadId},
                                         {"messageId", r.messageId},
                                         {"author", r.author},
                                         {"authorColor", r.authorColor},
                                         {"authorAvatar", r.authorAvatar},
                                         {"age", searchAge(r.time, now)},
                                         {"snippet", r.snippet}});
    }
    if (trimmed.size() < 2)
        m_status = QStringLiteral("Type at least two characters to search across every channel and agent.");
    else if (m_results.isEmpty())
        m_status = QStringLiteral("No messages match “") + trimmed + QStringLiteral("”.");
    else
        m_status = QString::number(m_results.size()) + QStringLiteral(" result") +
                   (m_results.size() == 1 ? "" : "s");
    emit changed();
}

// The voice agent's key is followed because profile() takes the voice name from it.
RoomsEditorModel::RoomsEditorModel(QObject* parent)
    : RoomsStoreView({kAgentsKey, kChannelsKey, kSelfProfileKey, kVoiceAgentKey}, parent) {
}

// The order is part of the contract: createAgent() receives a position in this list. An added
// entry also needs a wider clamp there, or it can never be chosen.
QVariantList RoomsEditorModel::harnesses() const {
    return {QVariantMap{{"label", "Claude Code"},
                        {"gatewayType", "tui"},
                        {"engine", "claude"},
                        {"hint", "Real headless Claude Code with per-agent memory, via the Tandry bridge"}},
            QVariantMap{{"label", "Pi"},
                        {"gatewayType", "tui"},
                        {"engine", "pi"},
                        {"hint", "The pi agent with session memory, via the Tandry bridge"}},
            QVariantMap{{"label", "OpenClaw"},
                        {"gatewayType", "openclaw"},
                        {"engine", ""},
                        {"hint", "Your OpenClaw agent, via the Tandry bridge"}}};
}

namespace {

// An empty persona is replaced by the default text for the agent's current name, so the editor
// shows a text even when none is stored.
QVariantMap agentMap(const QJsonObject& agent) {
    const QString persona = agent.value("persona").toString();
    return {{"id", agent.value("id").toString()},
            {"name", agent.value("name").toString()},
            {"color", agent.value("color").toString()},
            {"avatarUrl", agent.value("avatarUrl").toString()},
            {"persona", persona.isEmpty() ? defaultPersona(agent.value("name").toString()) : persona},
            {"kind", agentKindLabel(agent)},
            {"machineLabel", agent.value("machineLabel").toString()}};
}

// Blank text becomes JSON null, which marks the field as unset; other text is stored without its
// outer spaces.
QJsonValue textOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

QObject* RoomsEditorModel::storage() const {
    return m_storage.data();
}

// An object of another type turns into null in the cast and is treated as no storage at all.
void RoomsEditorModel::setStorage(QObject* object) {
    auto* storage = qobject_cast<Storage*>(object);
    if (storage == m_storage)
        return;
    // Without this the previous storage would go on raising machinesChanged() for a list that no
    // longer comes from it.
    if (m_storage)
        m_storage->disconnect(this);
    m_storage = storage;
    if (m_storage) {
        // Three sources share one signal: the list comes from the machines, and the default choice
        // also depends on a local setting.
        connect(m_storage, &Storage::machinesChanged, this, &RoomsEditorModel::machinesChanged);
        connect(m_storage, &Storage::isDataReadyChanged, this, &RoomsEditorModel::machinesChanged);
        connect(m_storage, &Storage::localSettingsChanged, this, &RoomsEditorModel::machinesChanged);
    }
    emit storageChanged();
    emit machinesChanged();
}

namespace {

QList<MachineChoice> machineChoicesOf(const Storage* storage) {
    return machineChoices(storage ? storage->allMachines() : std::vector<QJsonObject>());
}

} // namespace

QVariantList RoomsEditorModel::machines() const {
    QVariantList out;
    for (const MachineChoice& choice : machineChoicesOf(m_storage))
        out.append(QVariantMap{{"id", choice.id},
                               {"label", choice.label},
                               {"title", choice.title},
                               {"detail", choice.detail},
                               {"online", choice.online}});
    return out;
}

// A missing storage or setting gives an empty preference, and defaultMachineChoice() then picks
// from the list without one.
QString RoomsEditorModel::defaultMachineId() const {
    const QString preferred = m_storage ? m_storage->state()
                                              .localSettings.text(QStringLiteral("preferredGatewayMachineId"))
                                              .value_or(QString())
                                        : QString();
    return defaultMachineChoice(machineChoicesOf(m_storage), preferred);
}

void RoomsEditorModel::refresh() {
    m_agents.clear();
    if (RoomsClient* rooms = client())
        for (const QJsonObject& agent : rooms->storage().agents())
            m_agents.append(agentMap(agent));
    emit changed();
}

QVariantMap RoomsEditorModel::agent(const QString& id) const {
    RoomsClient* rooms = client();
    const auto record = rooms ? rooms->storage().agent(id) : std::nullopt;
    return record ? agentMap(*record) : QVariantMap();
}

// Returns the new agent's id, or an empty string when there is no client or the name is blank.
QString RoomsEditorModel::createAgent(const QString& name, const QString& avatarUrl, const QString& machineId,
                                      const QString& machineLabel, int harness) {
    RoomsClient* rooms = client();
    if (!rooms || name.trimmed().isEmpty())
        return {};
    // Positions outside the list are pulled to its ends: -3 picks the first harness and 7 the
    // last.
    const QVariantMap choice = harnesses().value(std::clamp(harness, 0, 2)).toMap();
    QJsonObject fields{{"name", name.trimmed()},
                       {"machineId", machineId.isEmpty() ? QStringLiteral("local") : machineId},
                       {"machineLabel", machineLabel},
                       {"gatewayType", choice.value("gatewayType").toString()},
                       {"gatewayUrl", QJsonValue::Null},
                       {"token", QJsonValue::Null},
                       {"avatarUrl", textOrNull(avatarUrl)}};
    // An engine is stored only where the harness names one; for OpenClaw the field is left out,
    // not written as an empty string.
    if (!choice.value("engine").toString().isEmpty())
        fields.insert("engine", choice.value("engine").toString());
    return rooms->storage().createAgent(fields).value("id").toString();
}

// An invalid `avatarUrl` means the picture was not touched, so the field is left out of the
// update. A valid but blank one is written as null and removes the picture. A blank persona is
// likewise written as null, which brings back the default text in agentMap().
void RoomsEditorModel::saveAgent(const QString& id, const QString& name, const QVariant& avatarUrl,
                                 const QString& persona) {
    RoomsClient* rooms = client();
    if (!rooms || name.trimmed().isEmpty())
        return;
    QJsonObject fields{{"name", name.trimmed()}, {"persona", textOrNull(persona)}};
    if (avatarUrl.isValid())
        fields.insert("avatarUrl", textOrNull(avatarUrl.toString()));
    rooms->storage().updateAgent(id, fields);
}

void RoomsEditorModel::deleteAgent(const QString& id) {
    RoomsClient* rooms = client();
    const auto record = rooms ? rooms->storage().agent(id) : std::nullopt;
    if (!record)
        return;
    // The thread id comes from the agent's record, so the record is fetched before anything is
    // deleted, and the thread is archived first as in the sidebar's remove().
    rooms->storage().setThreadArchived(record->value("threadId").toString(), true);
    rooms->storage().deleteAgent(id);
}

QVariantMap RoomsEditorModel::channel(const QString& id) const {
    RoomsClient* rooms = client();
    const auto record = rooms ? rooms->storage().channel(id) : std::nullopt;
    if (!record)
        return {};
    return {{"id", id},
            {"name", record->value("name").toString()},
            {"agentIds", record->value("agentIds").toVariant()}};
}

namespace {

// Keeps the first occurrence of each id that belongs to a stored agent. For a, x, a, b with x
// unknown the result is a, b, in the order given.
QJsonArray existing(const RoomsStorage& storage, const QStringList& ids) {
    QJsonArray out;
    for (const QString& id : ids)
        if (storage.agent(id) && !out.contains(id))
            out.append(id);
    return out;
}

} // namespace

// A channel needs a name that channelName() does not reduce to nothing, and at least one agent
// that exists. If either is lacking, nothing is created and the returned id is empty.
QString RoomsEditorModel::createChannel(const QString& name, const QStringList& agentIds) {
    RoomsClient* rooms = client();
    if (!rooms || RoomsStorage::channelName(name).isEmpty())
        return {};
    QStringList ids;
    for (const QJsonValue& id : existing(rooms->storage(), agentIds))
        ids.append(id.toString());
    if (ids.isEmpty())
        return {};
    return rooms->storage().createChannel(name, ids).value("id").toString();
}

// The same name rule applies as for a new channel, but here the agent list is passed on even when
// no agent is left in it.
void RoomsEditorModel::saveChannel(const QString& id, const QString& name, const QStringList& agentIds) {
    RoomsClient* rooms = client();
    if (!rooms || RoomsStorage::channelName(name).isEmpty())
        return;
    rooms->storage().updateChannel(id, {{"name", name}, {"agentIds", existing(rooms->storage(), agentIds)}});
}

// Without a client the map still holds a full set of default values. With one, a name that was
// never set comes back empty, while a blank voice name is replaced by the default.
QVariantMap RoomsEditorModel::profile() const {
    RoomsClient* rooms = client();
    if (!rooms)
        return {{"name", "You"}, {"avatarUrl", ""}, {"voiceName", "Pebbo"}};
    const QJsonObject self = rooms->storage().selfProfile();
    const QString voice = rooms->storage().readObject(kVoiceAgentKey).value("name").toString();
    return {{"name", self.value("name").toString()},
            {"avatarUrl", self.value("avatarUrl").toString()},
            {"voiceName", voice.trimmed().isEmpty() ? QStringLiteral("Pebbo") : voice}};
}

void RoomsEditorModel::saveProfile(const QString& name, const QVariant& avatarUrl, const QString& voiceName) {
    RoomsClient* rooms = client();
    if (!rooms)
        return;
    // A picture the user did not touch stays as it is stored now (a picked one, say, which the field never
    // shows), whatever the screen read when it opened.
    const QString avatar = avatarUrl.isValid() ? avatarUrl.toString()
                                               : rooms->storage().selfProfile().value("avatarUrl").toString();
    rooms->storage().saveSelfProfile(name, avatar);
    // The stored voice object is read first and only its name replaced, so that its other fields
    // survive the write.
    QJsonObject voice = rooms->storage().readObject(kVoiceAgentKey);
    voice.insert("name", voiceName.trimmed().isEmpty() ? QStringLiteral("Pebbo") : voiceName.trimmed());
    rooms->storage().writeJson(kVoiceAgentKey, voice);
}

RoomsLogsModel::RoomsLogsModel(QObject* parent)
    : RoomsStoreView({kWatchersKey, kAuditKey, kAgentsKey, kChannelsKey}, parent) {
}

// Both lists are cleared first, so they end up empty without a client. Watchers keep their stored
// order, while audit entries are turned round to show the newest first.
void RoomsLogsModel::refresh() {
    m_watchers.clear();
    m_audit.clear();
    if (RoomsClient* rooms = client()) {
        const RoomsStorage& storage = rooms->storage();
        const qint64 now = storage.clock().nowMs();
        for (const QJsonObject& w : loadRoomWatchers(storage)) {
            const QString id = w.value("id").toString();
            m_watchers.append(
                QVariantMap{{"id", id},
                            {"name", w.value("name").toString()},
                            {"prompt", w.value("prompt").toString()},
                            {"schedule", scheduleLabel(w.value("schedule").toObject())},
                            {"status", watcherStatus(w, now)},
                            {"target", watcherTargetLabel(storage, w.value("threadId").toString())},
                            {"enabled", w.value("enabled").toBool()},
                            {"running", rooms->started() && rooms->service().watchers().isRunning(id)}});
        }
        const QList<QJsonObject> entries = loadAudit(storage);
        // Checked against the head too, so a log whose newest entries were cut shows broken.
        const ChainCheck check = verifyStoredChain(storage);
        m_badge = rooms::chainBadge(check);
        m_chainOk = check.ok;
        // The index is signed, so an empty log starts at -1 and skips the loop.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            const QJsonObject& e = entries.at(i);
            m_audit.append(QVariantMap{{"seq", e.value("seq").toVariant()},
                                       {"actor", e.value("actor").toString()},
                                       {"action", e.value("action").toString()},
                                       {"detail", e.value("detail").toString()},
                                       {"age", auditAge(qint64(e.value("ts").toDouble()), now)}});
        }
    }
    emit changed();
}

// Running a watcher needs the service, so the client is started on demand, and nothing happens if
// that fails.
void RoomsLogsModel::runNow(const QString& watcherId) {
    RoomsClient* rooms = client();
    if (!rooms || (!rooms->started() && !rooms->start()))
        return;
    rooms->service().watchers().runNow(watcherId);
    // Whether a watcher is running is known to the service and is not read from a followed key, so
    // the list is refreshed by hand to show it.
    refresh();
}

// No refresh is needed here: the enabled flag is part of the stored watcher, and its change
// arrives through kWatchersKey.
void RoomsLogsModel::setEnabled(const QString& watcherId, bool enabled) {
    if (RoomsClient* rooms = client())
        updateRoomWatcher(rooms->storage(), watcherId, {{"enabled", enabled}});
}

void RoomsLogsModel::remove(const QString& watcherId) {
    if (RoomsClient* rooms = client())
        deleteRoomWatcher(rooms->storage(), watcherId);
}

} // namespace tandry::rooms
