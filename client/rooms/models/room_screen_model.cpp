/*
 * Holds the state behind one conversation screen and carries out what the user does there.
 * reload() turns the channel or agent id into a thread and a cast, then runs reloadMessages() and
 * refreshWorking(), which storage listeners also call alone for narrower changes. Later calls
 * depend on the m_threadId and m_cast it leaves behind. User actions go to the storage or, for
 * messages, through dispatch() to the client's service. While the screen is shown, its thread is
 * also the program-wide active one and its agents are watched.
 */
#include "rooms/models/room_screen_model.h"

#include "markdown/plain_text.h"
#include "rooms/audit_log.h"
#include "rooms/commands.h"
#include "rooms/message_actions.h"
#include "rooms/models/active_thread.h"
#include "rooms/models/mention_rank.h"
#include "rooms/models/sidebar_rows.h"
#include "rooms/models/working_agents.h"
#include "rooms/rooms_client.h"
#include "rooms/rooms_storage.h"

#include <QJsonArray>

namespace tandry::rooms {

RoomScreenModel::RoomScreenModel(QObject* parent)
    : QObject(parent) {
}

// The listeners capture `this`, so they are removed before anything else. The active thread is
// cleared only if it is still this one, since another screen may have set its own by now.
RoomScreenModel::~RoomScreenModel() {
    unsubscribe();
    if (m_shown && activeRoomsThread() == m_threadId)
        setActiveRoomsThread({});
    if (m_shown && m_rooms)
        watchThread(false);
}

// The live activity of the thread's agents is polled only while its screen is shown.
void RoomScreenModel::watchThread(bool on) {
    if (!m_rooms)
        return;
    // A screen going away leaves alone the thread another screen opened meanwhile.
    if (!on && m_rooms->activityWatch().openThread() != m_threadId)
        return;
    // When no thread could be resolved m_threadId is empty, the same value that closing passes.
    m_rooms->setOpenThread(on ? m_threadId : QString());
    m_rooms->setThreadFocused(on);
}

const QStringList& RoomScreenModel::quickReactions() {
    static const QStringList reactions{"👍", "❤️", "😂", "🎉", "✅", "🔥", "👀"};
    return reactions;
}

// Unsubscribing and ending the watch both work on m_rooms, so they must come before it is
// replaced. The new watch comes after reload(), which finds the thread. It is needed even though
// reload() starts one itself, because that happens only when the thread id changes, and a new
// client may hold the same thread.
void RoomScreenModel::setRooms(RoomsClient* client) {
    if (client == m_rooms)
        return;
    unsubscribe();
    if (m_shown)
        watchThread(false);
    m_rooms = client;
    subscribe();
    reload();
    if (m_shown)
        watchThread(true);
    emit roomsChanged();
}

void RoomScreenModel::setChannelId(const QString& id) {
    if (id == m_channelId)
        return;
    m_channelId = id;
    reload();
    emit targetChanged();
}

void RoomScreenModel::setAgentId(const QString& id) {
    if (id == m_agentId)
        return;
    m_agentId = id;
    reload();
    emit targetChanged();
}

// Messages that arrived while the screen was hidden were not marked as read, so showing it does
// that now. On hiding, the active thread is cleared only if no other screen has taken it over.
void RoomScreenModel::setShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        setActiveRoomsThread(m_threadId);
        if (m_rooms && found())
            m_rooms->storage().markThreadRead(m_threadId);
    } else if (activeRoomsThread() == m_threadId) {
        setActiveRoomsThread({});
    }
    watchThread(shown);
    emit shownChanged();
}

void RoomScreenModel::subscribe() {
    if (!m_rooms)
        return;
    // Agents, channels and the user's profile feed the cast and the target, so a change there
    // resolves everything again. Memory is not kept in this object but read from the storage when
    // asked for, so a signal is enough.
    m_listener = m_rooms->storage().subscribe({}, [this](const QString& key) {
        if (key == kAgentsKey || key == kChannelsKey || key == kSelfProfileKey || key == kCanvasKey)
            reload();
        else if (key == kMemoryKey)
            emit changed();
    });
    // Only writes of this thread re-read its messages: a reply elsewhere leaves the screen alone.
    m_threadsListener = m_rooms->storage().subscribeThreads([this](const QStringList& threadIds) {
        if (found() && threadIds.contains(m_threadId))
            reloadMessages();
    });
    // The set of changed agents is ignored: refreshWorking works out all rows again and stays
    // silent when they come out the same.
    m_activityListener =
        m_rooms->storage().subscribeActivity([this](const QSet<QString>&) { refreshWorking(); });
}

// The listener ids belong to the storage that gave them, so this has to run while m_rooms is still
// the client that subscribe() used.
void RoomScreenModel::unsubscribe() {
    if (!m_rooms)
        return;
    m_rooms->storage().unsubscribe(m_listener);
    m_rooms->storage().unsubscribeThreads(m_threadsListener);
    m_rooms->storage().unsubscribeActivity(m_activityListener);
}

// A thread with a single agent gives just that agent. A channel gives its agents in the order of
// its agentIds, and ids without an existing agent drop out. The first one matters, as it supplies
// the fallback author and colour.
QList<QJsonObject> RoomScreenModel::threadAgents() const {
    if (!m_agent.isEmpty())
        return {m_agent};
    QList<QJsonObject> out;
    for (const QJsonValue& id : m_channel.value("agentIds").toArray())
        for (const QJsonObject& agent : m_cast.agents)
            if (agent.value("id") == id)
                out.append(agent);
    return out;
}

// All that was resolved is cleared first, so a missing client or a deleted target leaves an empty
// screen instead of parts of the old one. The old thread id is kept to notice a switch.
void RoomScreenModel::reload() {
    const QString oldThread = m_threadId;
    m_channel = {};
    m_agent = {};
    m_threadId.clear();
    m_cast = {};
    m_anyAgent = false;
    if (m_rooms) {
        RoomsStorage& storage = m_rooms->storage();
        m_cast.agents = storage.agents();
        m_anyAgent = !m_cast.agents.isEmpty();
        const QString self = storage.selfName();
        m_cast.selfName = self.isEmpty() ? QStringLiteral("You") : self;
        if (!m_channelId.isEmpty())
            m_channel = storage.channel(m_channelId).value_or(QJsonObject());
        // The agent is looked up only when no channel was found, so at most one of m_channel and
        // m_agent is filled. A channel therefore wins when both ids are set, and other methods
        // tell the two cases apart by which one is empty.
        if (m_channel.isEmpty() && !m_agentId.isEmpty())
            m_agent = storage.agent(m_agentId).value_or(QJsonObject());
        m_threadId = (!m_channel.isEmpty() ? m_channel : m_agent).value("threadId").toString();
        // threadAgents() reads m_channel, m_agent and m_cast.agents, so those must be set by this
        // point.
        const QList<QJsonObject> agents = threadAgents();
        for (const QJsonObject& agent : agents)
            m_cast.memberIds.append(agent.value("id").toString());
        if (!agents.isEmpty()) {
            const QString name = agents.first().value("name").toString();
            // An agent without a name leaves the default author in place.
            if (!name.isEmpty())
                m_cast.fallbackAuthor = name;
            m_cast.fallbackColor = agents.first().value("color").toString();
        }
    }
    // A shown screen moves the active thread and the watch along with its target. If the target is
    // gone the new id is empty, which clears both.
    if (m_shown && oldThread != m_threadId) {
        setActiveRoomsThread(m_threadId);
        watchThread(true);
    }
    reloadMessages();
    refreshWorking();
    emit changed();
}

// Without a thread the list stays empty and is still handed to the model, which removes the rows
// of the previous one.
void RoomScreenModel::reloadMessages() {
    QJsonArray messages;
    if (m_rooms && found())
        if (const auto thread = m_rooms->storage().thread(m_threadId))
            messages = thread->value("messages").toArray();
    m_messages.setMessages(messages, m_cast);

    QVariantList pinned;
    for (const QJsonValue& value : messages) {
        const QJsonObject message = value.toObject();
        if (!message.value("pinned").toBool())
            continue;
        // authorOf uses the cast that setMessages has just stored, so the pins have to be built
        // after that call.
        const QString author = m_messages.authorOf(message);
        pinned.append(QVariantMap{
            {"messageId", message.value("id").toString()},
            {"text", author + QStringLiteral(": ") +
                         oneLine(markdown::stripMarkdown(message.value("content").toString()), 48)}});
    }
    // Keeps the last three pins in message order. With 5 pinned, mid(2) leaves the third to the
    // fifth; with 2, the difference is -1 and the max turns it into 0, so both stay.
    m_pinned = pinned.mid(std::max<qsizetype>(0, pinned.size() - 3));
    // Whatever arrives while the thread is on screen has been seen.
    if (m_shown && m_rooms && found())
        m_rooms->storage().markThreadRead(m_threadId);
    emit changed();
}

void RoomScreenModel::refreshWorking() {
    QVariantList rows;
    if (m_rooms && found()) {
        // The service's activity is read only once the client has started; until then an agent
        // counts as working only if the storage says it is thinking.
        const bool started = m_rooms->started();
        for (const QJsonObject& agent : threadAgents()) {
            const QString id = agent.value("id").toString();
            const bool busy = m_rooms->storage().isAgentThinking(m_threadId, id);
            const AgentActivity activity =
                started ? m_rooms->service().activity().activityOf(id) : AgentActivity{};
            // Steps left over from finished work do not count, but an agent that is thinking is
            // listed even before its first step.
            if (busy || (!activity.done && !activity.steps.isEmpty()))
                rows.append(workingRow(agent, activity));
        }
    }
    // This runs on each activity notice, so comparing first spares the view from rebuilding rows
    // that did not change.
    if (rows == m_working)
        return;
    m_working = rows;
    emit workingChanged();
}

QString RoomScreenModel::workingSummaryText() const {
    return workingSummary(m_working);
}

QString RoomScreenModel::title() const {
    if (!m_channel.isEmpty())
        return QStringLiteral("#") + m_channel.value("name").toString();
    return m_agent.value("name").toString();
}

// A channel with two agents reads "2 agents · Scout, Builder", one with a single agent "1 agent ·
// Scout". A direct thread shows the agent's kind and machine instead.
QString RoomScreenModel::subtitle() const {
    if (!m_agent.isEmpty())
        return agentKindLabel(m_agent) + QStringLiteral(" · ") + m_agent.value("machineLabel").toString();
    if (m_channel.isEmpty())
        return {};
    const QList<QJsonObject> agents = threadAgents();
    QStringList names;
    for (const QJsonObject& agent : agents)
        names.append(agent.value("name").toString());
    return QString::number(agents.size()) + QStringLiteral(" agent") + (agents.size() == 1 ? "" : "s") +
           QStringLiteral(" · ") + names.join(QStringLiteral(", "));
}

// For a channel "ops" whose first of two agents is Scout, this gives "Say something in #ops —
// Scout and others will reply."
QString RoomScreenModel::emptyText() const {
    if (!m_agent.isEmpty())
        return QStringLiteral("Say hello to ") + m_agent.value("name").toString() + u'.';
    const QList<QJsonObject> agents = threadAgents();
    QString text = QStringLiteral("Say something in #") + m_channel.value("name").toString();
    if (!agents.isEmpty()) {
        text += QStringLiteral(" — ") + agents.first().value("name").toString();
        if (agents.size() > 1)
            text += QStringLiteral(" and others");
    }
    return text + QStringLiteral(" will reply.");
}

QString RoomScreenModel::placeholder() const {
    return !m_channel.isEmpty() ? QStringLiteral("Message #") + m_channel.value("name").toString()
                                : QStringLiteral("Message ") + m_agent.value("name").toString();
}

// Read from the storage at each call, so a canvas edited elsewhere shows up as soon as changed()
// makes the view ask again.
QString RoomScreenModel::canvas() const {
    return m_rooms && found() ? m_rooms->storage().canvas(m_threadId) : QString();
}

// One agent with a text is enough, so the search ends at the first.
bool RoomScreenModel::hasMemory() const {
    if (!m_rooms || !found())
        return false;
    for (const QJsonObject& agent : threadAgents())
        if (!m_rooms->storage().threadMemory(m_threadId, agent.value("id").toString()).isEmpty())
            return true;
    return false;
}

// Agents without a memory are listed too, with an empty text, since saveMemory accepts a text for
// any agent of the thread.
QVariantList RoomScreenModel::memories() const {
    QVariantList out;
    if (!m_rooms || !found())
        return out;
    for (const QJsonObject& agent : threadAgents()) {
        const QString id = agent.value("id").toString();
        out.append(QVariantMap{{"agentId", id},
                               {"name", agent.value("name").toString()},
                               {"color", agent.value("color").toString()},
                               {"avatarUrl", agent.value("avatarUrl").toString()},
                               {"text", m_rooms->storage().threadMemory(m_threadId, id)}});
    }
    return out;
}

// An id that is not one of the thread's agents is ignored. Text of only spaces is trimmed to an
// empty string, the value hasMemory() counts as no memory.
void RoomScreenModel::saveMemory(const QString& agentId, const QString& text) {
    if (!m_rooms || !found())
        return;
    for (const QJsonObject& agent : threadAgents())
        if (agent.value("id").toString() == agentId)
            return m_rooms->storage().setThreadMemory(m_threadId, agentId, text.trimmed());
}

QVariantList RoomScreenModel::members() const {
    QVariantList out;
    for (const QJsonObject& agent : threadAgents())
        out.append(QVariantMap{{"id", agent.value("id").toString()},
                               {"name", agent.value("name").toString()},
                               {"color", agent.value("color").toString()},
                               {"avatarUrl", agent.value("avatarUrl").toString()}});
    return out;
}

// False means that nothing was run or sent. An attachment alone is enough to send, while spaces
// alone are not. Commands are tried first, and when one takes the text, the attachments and
// replyToId are not passed on.
bool RoomScreenModel::send(const QString& typed, const QVariantList& images, const QVariantList& files,
                           const QString& replyToId) {
    if (!m_rooms || !found())
        return false;
    const QString text = typed.trimmed();
    if (text.isEmpty() && images.isEmpty() && files.isEmpty())
        return false;
    const bool attached = !images.isEmpty() || !files.isEmpty();
    // The client runs commands so that a plain "/remind" reaches the desktop's notifications.
    if (m_rooms->runCommand(m_threadId, text, attached))
        return true;
    return dispatch(text, images, files, replyToId);
}

bool RoomScreenModel::sendReply(const QString& typed, const QString& rootId) {
    const QString text = typed.trimmed();
    if (!m_rooms || !found() || text.isEmpty() || rootId.isEmpty())
        return false;
    // Typed under a message, it is a reply to that message and never a command for the thread.
    return dispatch(text, {}, {}, rootId);
}

// Callers must have checked m_rooms and found(), since m_rooms is used here without a test. True
// means the message was handed to the service, not that an agent has answered.
bool RoomScreenModel::dispatch(const QString& text, const QVariantList& images, const QVariantList& files,
                               const QString& replyToId) {
    // A channel whose agents are all gone has nobody to answer.
    if (threadAgents().isEmpty())
        return false;
    // The service is used further down, so a client that is not running is started first. If that
    // fails, nothing is sent.
    if (!m_rooms->started() && !m_rooms->start())
        return false;
    QList<ImageAttachment> imageList;
    for (const QVariant& value : images) {
        const QVariantMap image = value.toMap();
        // The values are given by position, so their order must match ImageAttachment; the same
        // goes for FileAttachment below.
        imageList.append({image.value("mimeType").toString(), image.value("data").toString(),
                          image.value("localUri").toString()});
    }
    QList<FileAttachment> fileList;
    for (const QVariant& value : files) {
        const QVariantMap file = value.toMap();
        fileList.append({file.value("name").toString(), file.value("mimeType").toString(),
                         file.value("data").toString()});
    }
    m_rooms->service().dispatch().send(m_threadId, text, imageList, replyToId, fileList);
    return true;
}

void RoomScreenModel::toggleReaction(const QString& messageId, const QString& emoji) {
    if (m_rooms && found())
        m_rooms->storage().toggleMessageReaction(m_threadId, messageId, emoji);
}

void RoomScreenModel::togglePin(const QString& messageId) {
    if (m_rooms && found())
        m_rooms->storage().togglePinMessage(m_threadId, messageId);
}

void RoomScreenModel::deleteMessage(const QString& messageId) {
    if (m_rooms && found())
        deleteMessageRecorded(m_rooms->storage(), m_threadId, messageId);
}

// The text that answerAsk hands back goes through send(), so it meets the same checks as typed
// text and is sent without attachments or a message to reply to.
void RoomScreenModel::answer(const QString& messageId, const QString& option) {
    if (!m_rooms || !found())
        return;
    answerAsk(m_rooms->storage(), m_threadId, messageId, option, isChannel(),
              [this](const QString& text) { send(text); });
}

void RoomScreenModel::saveCanvas(const QString& text) {
    if (m_rooms && found())
        m_rooms->storage().setCanvas(m_threadId, text);
}

// The ids are copied before the first write because storage writes can lead back into reload(),
// which clears m_threadId, m_channel and m_agent. Without the copies the delete could run with an
// empty id. An empty channel id means that the target is an agent, as only one of the two is ever
// filled.
void RoomScreenModel::deleteTarget() {
    if (!m_rooms || !found())
        return;
    RoomsStorage& storage = m_rooms->storage();
    const QString threadId = m_threadId;
    const QString channelId = m_channel.value("id").toString();
    const QString agentId = m_agent.value("id").toString();
    storage.setThreadArchived(threadId, true);
    if (!channelId.isEmpty())
        storage.deleteChannel(channelId);
    else
        storage.deleteAgent(agentId);
}

// Agents from outside the thread are offered as well and marked by "member". Since rankMentions
// puts members first, the limit of 8 cuts outsiders before them.
QVariantList RoomScreenModel::mentionSuggestions(const QString& typed) const {
    QVariantList out;
    for (const QJsonObject& agent : rankMentions(typed, m_cast.agents, m_cast.memberIds)) {
        if (out.size() >= 8)
            break;
        out.append(QVariantMap{{"id", agent.value("id").toString()},
                               {"name", agent.value("name").toString()},
                               {"color", agent.value("color").toString()},
                               {"avatarUrl", agent.value("avatarUrl").toString()},
                               {"kind", agentKindLabel(agent)},
                               {"member", m_cast.memberIds.contains(agent.value("id").toString())}});
    }
    return out;
}

QVariantList RoomScreenModel::commandSuggestions(const QString& text) const {
    QVariantList out;
    // The `rooms::` is needed: inside this method the bare name would find the method itself
    // instead of the free function.
    for (const CommandInfo& info : rooms::commandSuggestions(text))
        out.append(QVariantMap{{"name", info.name}, {"hint", info.hint}, {"description", info.description}});
    return out;
}

// The root row goes to the front wherever it stands in the list, and the replies keep their
// message order. Replies to replies are included, as they carry the same rootId. If the root was
// deleted, the replies come back without a root row.
QVariantList RoomScreenModel::threadOf(const QString& rootId) const {
    QVariantList out;
    for (const QJsonValue& value : m_messages.messages()) {
        const QJsonObject message = value.toObject();
        const QString id = message.value("id").toString();
        const bool root = id == rootId;
        if (!root && message.value("rootId").toString() != rootId)
            continue;
        // Stripped once and used for both the text and its spans, so the two agree, as they do in
        // the message model's own roles.
        const QString content = markdown::stripMarkdown(message.value("content").toString());
        const QVariantMap row{{"messageId", id},
                              {"author", m_messages.authorOf(message)},
                              {"color", m_messages.colorOf(message)},
                              {"isUser", message.value("role").toString() == u"user"},
                              {"content", content},
                              {"spans", m_messages.spansOf(content)},
                              {"root", root}};
        if (root)
            out.prepend(row);
        else
            out.append(row);
    }
    return out;
}

// An id that is not in the list, such as that of a deleted message, gives an empty string.
QString RoomScreenModel::messageText(const QString& messageId) const {
    const int row = m_messages.indexOf(messageId);
    if (row < 0)
        return {};
    return oneLine(
        markdown::stripMarkdown(m_messages.messages().at(row).toObject().value("content").toString()), 70);
}

QString RoomScreenModel::messageAuthor(const QString& messageId) const {
    // The row fits messages() because setMessages replaces the array and rebuilds the id lookup
    // together.
    const int row = m_messages.indexOf(messageId);
    return row < 0 ? QString() : m_messages.authorOf(m_messages.messages().at(row).toObject());
}

} // namespace tandry::rooms
