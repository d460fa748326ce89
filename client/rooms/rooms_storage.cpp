#include "rooms/rooms_storage.h"

#include "rooms/rooms_defaults.h"
#include "rooms/rooms_ids.h"
#include "rooms/rooms_merge.h"
#include "rooms/thread_index.h"
#include "store/key_value_store.h"

#include <QJsonDocument>

#include <algorithm>

namespace tandry {

using namespace rooms;

namespace {

QList<QJsonObject> objectsOf(const QJsonArray& array) {
    QList<QJsonObject> out;
    for (const QJsonValue& value : array)
        if (value.isObject())
            out.append(value.toObject());
    return out;
}

QStringList stringsOf(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& value : array)
        if (value.isString())
            out.append(value.toString());
    return out;
}

} // namespace

RoomsStorage::RoomsStorage(KeyValueStore& store, RoomsClock clock)
    : store_(store)
    , clock_(std::move(clock)) {
}

RoomsStorage::~RoomsStorage() {
    // A threads document still to be made is made now, while the index it is made from exists.
    store_.get(kThreadsKey);
}

int RoomsStorage::subscribe(const QString& key, Listener listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::make_pair(key, std::move(listener)));
    return id;
}

void RoomsStorage::unsubscribe(int id) {
    listeners_.erase(id);
}

void RoomsStorage::notify(const QString& key) {
    // A listener may subscribe or unsubscribe others while it runs: walk a snapshot of the ids.
    std::vector<int> ids;
    for (const auto& [id, entry] : listeners_)
        if (entry.first.isEmpty() || entry.first == key)
            ids.push_back(id);
    for (int id : ids) {
        const auto it = listeners_.find(id);
        if (it != listeners_.end()) {
            const Listener listener = it->second.second;
            listener(key);
        }
    }
}

void RoomsStorage::writeText(const QString& key, const QString& text) {
    store_.set(key, text);
    notify(key);
}

void RoomsStorage::writeJson(const QString& key, const QJsonValue& value) {
    const QByteArray text = value.isObject()  ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                              : QByteArray();
    if (key != kThreadsKey)
        return writeText(key, QString::fromUtf8(text));
    // The whole threads document (sync's merge): the index is made from it, and only the threads that
    // differ are announced as changed.
    ThreadIndex next = ThreadIndex::fromDocument(value.toObject(), nextVersion_);
    const QStringList changed = next.adoptVersions(threadIndex());
    store_.set(key, QString::fromUtf8(text));
    threads_ = std::move(next);
    threadsGeneration_ = store_.generation(key);
    announceThreads(changed);
}

const ThreadIndex& RoomsStorage::threadIndex() const {
    if (!threads_ || store_.generation(kThreadsKey) != threadsGeneration_) {
        // Written past this object (or first read): parsed again.
        const QString stored = store_.get(kThreadsKey).value_or(QString());
        threads_ = ThreadIndex::fromDocument(QJsonDocument::fromJson(stored.toUtf8()).object(), nextVersion_);
        threadsGeneration_ = store_.generation(kThreadsKey);
        unreadDirtyAll_ = true;
    }
    return *threads_;
}

void RoomsStorage::commitThread(const QJsonObject& thread, bool toFront) {
    threadIndex();
    threads_->put(thread, toFront, nextVersion_++);
    // The document's text is made when it is read or written out: a burst of replies makes it once.
    store_.setDeferred(kThreadsKey, [this] { return threads_->serialise(); });
    threadsGeneration_ = store_.generation(kThreadsKey);
    announceThreads({thread.value("id").toString()});
}

void RoomsStorage::announceThreads(const QStringList& threadIds) {
    for (const QString& id : threadIds)
        unreadDirty_.insert(id);
    notify(kThreadsKey);
    if (threadIds.isEmpty())
        return;
    std::vector<int> ids;
    for (const auto& [id, listener] : threadListeners_)
        ids.push_back(id);
    for (int id : ids) {
        const auto it = threadListeners_.find(id);
        if (it != threadListeners_.end()) {
            const auto listener = it->second;
            listener(threadIds);
        }
    }
}

int RoomsStorage::subscribeThreads(std::function<void(const QStringList&)> listener) {
    const int id = nextListener_++;
    threadListeners_.emplace(id, std::move(listener));
    return id;
}

void RoomsStorage::unsubscribeThreads(int id) {
    threadListeners_.erase(id);
}

int RoomsStorage::subscribeAppended(AppendListener listener) {
    const int id = nextListener_++;
    appendListeners_.emplace(id, std::move(listener));
    return id;
}

void RoomsStorage::unsubscribeAppended(int id) {
    appendListeners_.erase(id);
}

QJsonObject RoomsStorage::readObject(const QString& key) const {
    const auto text = store_.get(key);
    if (!text)
        return {};
    // The last parse of each key is kept while the stored text is the same one.
    const auto cached = parsed_.constFind(key);
    if (cached != parsed_.cend() && cached->first.size() == text->size() &&
        cached->first.constData() == text->constData())
        return cached->second;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject{};
    parsed_.insert(key, {*text, object});
    return object;
}

QJsonArray RoomsStorage::readArray(const QString& key) const {
    const auto text = store_.get(key);
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    return document.isArray() ? document.array() : QJsonArray{};
}

QJsonObject RoomsStorage::readListDocument(const QString& key, const QString& arrayName) const {
    const QJsonObject document = readObject(key);
    if (!document.value(arrayName).isArray())
        return QJsonObject{{arrayName, QJsonArray{}}};
    return document;
}

bool RoomsStorage::flag(const QString& key) const {
    return store_.get(key).value_or(QString()) == u"true";
}

void RoomsStorage::setFlag(const QString& key) {
    writeText(key, QStringLiteral("true"));
}

// ---- records with ids ----

QList<QJsonObject> RoomsStorage::records(const QString& key, const QString& arrayName) const {
    return objectsOf(readListDocument(key, arrayName).value(arrayName).toArray());
}

bool RoomsStorage::editRecord(const QString& key, const QString& arrayName, const QString& id,
                              const Edit& edit) {
    QJsonObject document = readListDocument(key, arrayName);
    QJsonArray list = document.value(arrayName).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject record = list.at(i).toObject();
        if (record.value("id").toString() != id)
            continue;
        if (!edit(record))
            return false;
        list.replace(i, record);
        document.insert(arrayName, list);
        writeJson(key, document);
        return true;
    }
    return false;
}

void RoomsStorage::deleteRecord(const QString& key, const QString& arrayName, const QString& id) {
    QJsonObject document = readListDocument(key, arrayName);
    QJsonArray kept;
    for (const QJsonValue& value : document.value(arrayName).toArray())
        if (value.toObject().value("id").toString() != id)
            kept.append(value);
    QJsonArray deleted = document.value("deleted").toArray();
    if (!deleted.contains(id))
        deleted.append(id);
    document.insert(arrayName, kept);
    document.insert("deleted", deleted);
    writeJson(key, document);
}

void RoomsStorage::togglePinned(const QString& key, const QString& arrayName, const QString& id) {
    const QList<QJsonObject> all = records(key, arrayName);
    double highest = -1;
    bool anyOther = false;
    for (const QJsonObject& record : all) {
        if (record.value("id").toString() == id || !record.value("pinned").toBool())
            continue;
        anyOther = true;
        highest = std::max(highest, record.value("sortIndex").toDouble(0));
    }
    const qint64 now = clock_.nowMs();
    editRecord(key, arrayName, id, [&](QJsonObject& record) {
        const bool pinned = !record.value("pinned").toBool();
        record.insert("pinned", pinned);
        if (pinned)
            record.insert("sortIndex", anyOther ? highest + 1 : 0);
        record.insert("updatedAt", now);
        return true;
    });
}

void RoomsStorage::reorderPinned(const QString& key, const QString& arrayName, const QStringList& ids) {
    QJsonObject document = readListDocument(key, arrayName);
    QJsonArray list = document.value(arrayName).toArray();
    const qint64 now = clock_.nowMs();
    bool changed = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject record = list.at(i).toObject();
        const qsizetype position = ids.indexOf(record.value("id").toString());
        if (position < 0)
            continue;
        const QJsonValue current = record.value("sortIndex");
        if (current.isDouble() && current.toDouble() == double(position))
            continue;
        record.insert("sortIndex", position);
        record.insert("updatedAt", now);
        list.replace(i, record);
        changed = true;
    }
    if (!changed)
        return;
    document.insert(arrayName, list);
    writeJson(key, document);
}

// ---- agents ----

QList<QJsonObject> RoomsStorage::agents() const {
    return records(kAgentsKey, "agents");
}

std::optional<QJsonObject> RoomsStorage::agent(const QString& id) const {
    for (const QJsonObject& record : agents())
        if (record.value("id").toString() == id)
            return record;
    return std::nullopt;
}

QJsonObject RoomsStorage::createAgent(const QJsonObject& fields) {
    QJsonObject document = readListDocument(kAgentsKey, "agents");
    QJsonArray list = document.value("agents").toArray();
    const qint64 now = clock_.nowMs();
    QJsonObject record{{"id", newAgentId(clock_)},
                       {"color", agentPalette().at(int(list.size() % agentPalette().size()))},
                       {"threadId", newAgentThreadId(clock_)},
                       {"createdAt", now},
                       {"updatedAt", now}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        record.insert(it.key(), it.value());
    list.append(record);
    document.insert("agents", list);
    writeJson(kAgentsKey, document);
    return record;
}

void RoomsStorage::updateAgent(const QString& id, const QJsonObject& fields) {
    const qint64 now = clock_.nowMs();
    editRecord(kAgentsKey, "agents", id, [&](QJsonObject& record) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            record.insert(it.key(), it.value());
        record.insert("updatedAt", now);
        return true;
    });
}

void RoomsStorage::deleteAgent(const QString& id) {
    deleteRecord(kAgentsKey, "agents", id);
}
void RoomsStorage::toggleAgentPinned(const QString& id) {
    togglePinned(kAgentsKey, "agents", id);
}
void RoomsStorage::reorderPinnedAgents(const QStringList& ids) {
    reorderPinned(kAgentsKey, "agents", ids);
}

// ---- channels ----

QString RoomsStorage::channelName(const QString& typed) {
    QString name = typed.trimmed();
    qsizetype hashes = 0;
    while (hashes < name.size() && name[hashes] == u'#')
        ++hashes;
    return name.mid(hashes);
}

QList<QJsonObject> RoomsStorage::channels() const {
    return records(kChannelsKey, "channels");
}

std::optional<QJsonObject> RoomsStorage::channel(const QString& id) const {
    for (const QJsonObject& record : channels())
        if (record.value("id").toString() == id)
            return record;
    return std::nullopt;
}

QJsonObject RoomsStorage::createChannel(const QString& name, const QStringList& agentIds) {
    QJsonObject document = readListDocument(kChannelsKey, "channels");
    QJsonArray list = document.value("channels").toArray();
    const qint64 now = clock_.nowMs();
    const QJsonObject record{{"id", newChannelId(clock_)},
                             {"name", channelName(name)},
                             {"agentIds", QJsonArray::fromStringList(agentIds)},
                             {"threadId", newChannelThreadId(clock_)},
                             {"createdAt", now},
                             {"updatedAt", now},
                             {"pinned", false}};
    list.append(record);
    document.insert("channels", list);
    writeJson(kChannelsKey, document);
    return record;
}

void RoomsStorage::updateChannel(const QString& id, const QJsonObject& fields) {
    const qint64 now = clock_.nowMs();
    editRecord(kChannelsKey, "channels", id, [&](QJsonObject& record) {
        if (fields.contains("name"))
            record.insert("name", channelName(fields.value("name").toString()));
        for (const char* field : {"agentIds", "pinned", "sortIndex"})
            if (fields.contains(field))
                record.insert(field, fields.value(field));
        record.insert("updatedAt", now);
        return true;
    });
}

void RoomsStorage::deleteChannel(const QString& id) {
    deleteRecord(kChannelsKey, "channels", id);
}
void RoomsStorage::toggleChannelPinned(const QString& id) {
    togglePinned(kChannelsKey, "channels", id);
}
void RoomsStorage::reorderPinnedChannels(const QStringList& ids) {
    reorderPinned(kChannelsKey, "channels", ids);
}

// ---- seeding ----

namespace {

QJsonObject seededAgentFields(const QString& name, const QString& engine) {
    return QJsonObject{{"name", name},
                       {"machineId", "local"},
                       {"machineLabel", "This machine"},
                       {"gatewayType", "tui"},
                       {"engine", engine},
                       {"gatewayUrl", QJsonValue::Null},
                       {"token", QJsonValue::Null},
                       {"persona", defaultPersona(name)},
                       {"avatarUrl", QJsonValue::Null},
                       {"pinned", false}};
}

} // namespace

void RoomsStorage::seedDefaultRooms() {
    if (!flag(kSeededKey)) {
        setFlag(kSeededKey);
        const QString claude = createAgent(seededAgentFields("Claude", "claude")).value("id").toString();
        const QString coder = createAgent(seededAgentFields("Coder", "claude")).value("id").toString();
        const QString reviewer = createAgent(seededAgentFields("Reviewer", "claude")).value("id").toString();
        const QString pi = createAgent(seededAgentFields("Pi", "pi")).value("id").toString();
        createChannel("general", {claude, pi});
        createChannel("dev", {coder, reviewer});
    }
    // The Pi top-up, for devices seeded before Pi was one of the defaults.
    if (flag(kSeededPiKey))
        return;
    setFlag(kSeededPiKey);
    for (const QJsonObject& record : agents())
        if (record.value("engine").toString() == u"pi")
            return;
    const QString pi = createAgent(seededAgentFields("Pi", "pi")).value("id").toString();
    for (const QJsonObject& record : channels()) {
        if (record.value("name").toString() != u"general")
            continue;
        QJsonArray members = record.value("agentIds").toArray();
        members.append(pi);
        updateChannel(record.value("id").toString(), QJsonObject{{"agentIds", members}});
        break;
    }
}

// ---- threads ----

RoomsStorage::ThreadList RoomsStorage::threadList() const {
    const ThreadIndex& index = threadIndex();
    return {index.threads(), index.order()};
}

std::optional<QJsonObject> RoomsStorage::thread(const QString& id) const {
    const ThreadIndex& index = threadIndex();
    if (const auto position = index.find(id))
        return index.threads().at(*position);
    return std::nullopt;
}

void RoomsStorage::saveThread(const QJsonObject& thread) {
    commitThread(thread, true);
}

QString RoomsStorage::titleFor(const QJsonArray& messages) {
    for (const QJsonValue& value : messages) {
        const QJsonObject message = value.toObject();
        if (message.value("role").toString() == u"user" &&
            !message.value("content").toString().trimmed().isEmpty())
            return threadTitleFrom(message.value("content").toString());
    }
    return {};
}

QJsonObject RoomsStorage::appendMessagesToThread(const QString& threadId, const QString& machineId,
                                                 const QList<QJsonObject>& messages,
                                                 const QString& gatewayType) {
    const qint64 now = clock_.nowMs();
    QJsonObject record = thread(threadId).value_or(QJsonObject{{"id", threadId},
                                                               {"title", QJsonValue::Null},
                                                               {"messages", QJsonArray{}},
                                                               {"createdAt", now},
                                                               {"archived", false}});
    QJsonArray all = record.value("messages").toArray();
    for (const QJsonObject& message : messages)
        all.append(message);
    record.insert("messages", all);
    record.insert("machineId", machineId);
    if (record.value("gatewayType").toString().isEmpty())
        record.insert("gatewayType", gatewayType.isEmpty() ? QStringLiteral("tui") : gatewayType);
    if (record.value("title").toString().isEmpty()) {
        const QString title = titleFor(all);
        record.insert("title", title.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(title));
    }
    record.insert("updatedAt", now);
    saveThread(record);
    if (!messages.isEmpty()) {
        // A listener may unsubscribe (or subscribe) while it is told.
        std::vector<int> ids;
        for (const auto& [id, listener] : appendListeners_)
            ids.push_back(id);
        for (int id : ids)
            if (const auto it = appendListeners_.find(id); it != appendListeners_.end()) {
                const AppendListener listener = it->second;
                listener(threadId, messages);
            }
    }
    return record;
}

bool RoomsStorage::editThread(const QString& threadId, const std::function<bool(QJsonObject&)>& edit) {
    std::optional<QJsonObject> record = thread(threadId);
    if (!record || !edit(*record))
        return false;
    record->insert("updatedAt", clock_.nowMs());
    commitThread(*record, false);
    return true;
}

bool RoomsStorage::editMessage(const QString& threadId, const QString& messageId,
                               const std::function<bool(QJsonObject&)>& edit) {
    return editThread(threadId, [&](QJsonObject& record) {
        QJsonArray messages = record.value("messages").toArray();
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QJsonObject message = messages.at(i).toObject();
            if (message.value("id").toString() != messageId)
                continue;
            if (!edit(message))
                return false;
            messages.replace(i, message);
            record.insert("messages", messages);
            return true;
        }
        return false;
    });
}

namespace {

// Records the user's (or an agent's) decision on one reaction, so that sync keeps the latest one.
void noteReactionEdit(QJsonObject& message, const QString& emoji, bool on, qint64 at) {
    QJsonObject edits = message.value("reactionEdits").toObject();
    edits.insert(emoji, QJsonObject{{"at", double(at)}, {"on", on}});
    message.insert("reactionEdits", edits);
}

} // namespace

void RoomsStorage::toggleMessageReaction(const QString& threadId, const QString& messageId,
                                         const QString& emoji) {
    const qint64 now = clock_.nowMs();
    editMessage(threadId, messageId, [&](QJsonObject& message) {
        QStringList reactions = stringsOf(message.value("reactions").toArray());
        const bool on = !reactions.contains(emoji);
        if (on)
            reactions.append(emoji);
        else
            reactions.removeAll(emoji);
        if (reactions.isEmpty())
            message.remove("reactions");
        else
            message.insert("reactions", QJsonArray::fromStringList(reactions));
        noteReactionEdit(message, emoji, on, now);
        return true;
    });
}

void RoomsStorage::addMessageReaction(const QString& threadId, const QString& messageId,
                                      const QString& emoji) {
    addMessageReactions(threadId, messageId, {emoji});
}

void RoomsStorage::addMessageReactions(const QString& threadId, const QString& messageId,
                                       const QStringList& emojis) {
    const qint64 now = clock_.nowMs();
    editMessage(threadId, messageId, [&](QJsonObject& message) {
        QStringList reactions = stringsOf(message.value("reactions").toArray());
        bool changed = false;
        for (const QString& emoji : emojis) {
            if (emoji.isEmpty() || reactions.contains(emoji))
                continue;
            reactions.append(emoji);
            noteReactionEdit(message, emoji, true, now);
            changed = true;
        }
        if (!changed)
            return false;
        message.insert("reactions", QJsonArray::fromStringList(reactions));
        return true;
    });
}

void RoomsStorage::markAskAnswered(const QString& threadId, const QString& messageId, const QString& answer) {
    editMessage(threadId, messageId, [&](QJsonObject& message) {
        if (!message.value("ask").isObject())
            return false;
        QJsonObject ask = message.value("ask").toObject();
        ask.insert("answered", answer);
        message.insert("ask", ask);
        return true;
    });
}

namespace {

// Marks the messages as deleted in the thread, so that neither another device's copy nor the reply inbox
// brings them back.
void addDeletionMarks(QJsonObject& record, const QStringList& marks) {
    if (marks.isEmpty())
        return;
    const QStringList merged =
        mergeDeletionMarks(stringsOf(record.value(kDeletedMessagesField).toArray()), marks);
    record.insert(kDeletedMessagesField, QJsonArray::fromStringList(merged));
}

} // namespace

void RoomsStorage::deleteMessage(const QString& threadId, const QString& messageId) {
    editThread(threadId, [&](QJsonObject& record) {
        QJsonArray kept;
        QStringList marks{messageId};
        for (const QJsonValue& value : record.value("messages").toArray()) {
            const QJsonObject message = value.toObject();
            if (message.value("id").toString() != messageId) {
                kept.append(value);
                continue;
            }
            const QString replyId = message.value("replyId").toString();
            if (!replyId.isEmpty())
                marks.append(replyId);
        }
        record.insert("messages", kept);
        addDeletionMarks(record, marks);
        return true;
    });
}

void RoomsStorage::togglePinMessage(const QString& threadId, const QString& messageId) {
    const qint64 now = clock_.nowMs();
    editMessage(threadId, messageId, [&](QJsonObject& message) {
        message.insert("pinned", !message.value("pinned").toBool());
        message.insert("pinnedAt", double(now));
        return true;
    });
}

void RoomsStorage::setThreadArchived(const QString& threadId, bool archived) {
    editThread(threadId, [&](QJsonObject& record) {
        record.insert("archived", archived);
        return true;
    });
}

void RoomsStorage::clearThreadMessages(const QString& threadId) {
    const qint64 now = clock_.nowMs();
    editThread(threadId, [&](QJsonObject& record) {
        // The clear time removes the older messages everywhere; the server reply ids keep the reply inbox
        // from bringing back the replies that were shown here.
        QStringList marks;
        for (const QJsonValue& value : record.value("messages").toArray()) {
            const QString replyId = value.toObject().value("replyId").toString();
            if (!replyId.isEmpty())
                marks.append(replyId);
        }
        record.insert("messages", QJsonArray{});
        record.insert("clearedAt", now);
        addDeletionMarks(record, marks);
        return true;
    });
}

QList<QJsonObject> RoomsStorage::activeThreads(bool includeArchived) const {
    const ThreadIndex& index = threadIndex();
    QList<QJsonObject> out;
    for (const QString& id : index.order()) {
        const auto position = index.find(id);
        if (!position)
            continue;
        const QJsonObject& record = index.threads().at(*position);
        if (includeArchived || !record.value("archived").toBool())
            out.append(record);
    }
    return out;
}

// ---- profile ----

QJsonObject RoomsStorage::selfProfile() const {
    const QJsonObject stored = readObject(kSelfProfileKey);
    const QString name = stored.value("name").toString();
    const QJsonValue avatar = stored.value("avatarUrl");
    return QJsonObject{{"name", name.isEmpty() ? QStringLiteral("You") : name},
                       {"avatarUrl", avatar.isString() ? avatar : QJsonValue(QJsonValue::Null)}};
}

void RoomsStorage::saveSelfProfile(const QString& name, const QString& avatarUrl) {
    const QString trimmedName = name.trimmed();
    const QString trimmedAvatar = avatarUrl.trimmed();
    writeJson(kSelfProfileKey,
              QJsonObject{{"name", trimmedName.isEmpty() ? QStringLiteral("You") : trimmedName},
                          {"avatarUrl", trimmedAvatar.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                : QJsonValue(trimmedAvatar)}});
}

// ---- canvas and memory ----

QString RoomsStorage::canvas(const QString& threadId) const {
    return readObject(kCanvasKey).value(threadId).toObject().value("text").toString();
}

void RoomsStorage::setCanvas(const QString& threadId, const QString& text) {
    QJsonObject all = readObject(kCanvasKey);
    all.insert(threadId, QJsonObject{{"text", text.left(kCanvasLimit)}, {"updatedAt", clock_.nowMs()}});
    writeJson(kCanvasKey, all);
}

void RoomsStorage::appendCanvas(const QString& threadId, const QString& text) {
    const QString addition = text.trimmed();
    if (threadId.isEmpty() || addition.isEmpty())
        return;
    const QString old = canvas(threadId);
    setCanvas(threadId, old.isEmpty() ? addition : old + u'\n' + addition);
}

QString RoomsStorage::threadMemory(const QString& threadId, const QString& agentId) const {
    return readObject(kMemoryKey).value(threadId + u':' + agentId).toObject().value("text").toString();
}

void RoomsStorage::setThreadMemory(const QString& threadId, const QString& agentId, const QString& text) {
    QJsonObject all = readObject(kMemoryKey);
    all.insert(threadId + u':' + agentId,
               QJsonObject{{"text", text.left(kMemoryCharLimit)}, {"updatedAt", clock_.nowMs()}});
    writeJson(kMemoryKey, all);
}

void RoomsStorage::appendThreadMemory(const QString& threadId, const QString& agentId, const QString& text) {
    appendThreadMemoryNotes(threadId, agentId, {text});
}

void RoomsStorage::appendThreadMemoryNotes(const QString& threadId, const QString& agentId,
                                           const QStringList& notes) {
    if (threadId.isEmpty() || agentId.isEmpty())
        return;
    // A note may span lines; the limit counts the lines as stored, so it is split before counting.
    QStringList lines = threadMemory(threadId, agentId).split(u'\n', Qt::SkipEmptyParts);
    bool any = false;
    for (const QString& text : notes) {
        const QString note = text.trimmed();
        if (note.isEmpty())
            continue;
        any = true;
        lines += (QStringLiteral("• ") + note).split(u'\n', Qt::SkipEmptyParts);
    }
    if (!any)
        return;
    if (lines.size() > kMemoryLineLimit)
        lines = lines.mid(lines.size() - kMemoryLineLimit);
    setThreadMemory(threadId, agentId, lines.join(u'\n').right(kMemoryCharLimit));
}

// ---- read state and rendered replies ----

void RoomsStorage::markThreadRead(const QString& threadId) {
    QJsonObject all = readObject(kReadStateKey);
    const auto record = thread(threadId);
    const int count = record ? int(record->value("messages").toArray().size()) : 0;
    if (all.value(threadId).isDouble() && all.value(threadId).toInt() == count)
        return;
    all.insert(threadId, count);
    // The unread total then needs this one thread again, not all of them.
    const bool totalCurrent = total_.valid && isSameText(kReadStateKey, total_.readState);
    writeJson(kReadStateKey, all);
    if (totalCurrent)
        total_.readState = store_.get(kReadStateKey).value_or(QString());
    unreadDirty_.insert(threadId);
}

RoomsStorage::Unread RoomsStorage::unreadFor(const QString& threadId) const {
    const ThreadIndex& index = threadIndex();
    const auto position = index.find(threadId);
    if (!position)
        return {};
    const int from = std::max(0, readObject(kReadStateKey).value(threadId).toInt(0));
    const quint64 version = index.version(*position);
    const auto cached = unreadCache_.constFind(threadId);
    if (cached != unreadCache_.cend() && cached->version == version && cached->from == from)
        return cached->unread;
    Unread result;
    const QJsonArray messages = index.threads().at(*position).value("messages").toArray();
    for (qsizetype i = from; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value("role").toString() == u"user" || message.value("system").toBool())
            continue;
        ++result.unread;
        if (message.value("content").toString().contains(u'@'))
            result.mention = true;
    }
    unreadCache_.insert(threadId, {version, from, result});
    return result;
}

bool RoomsStorage::isSameText(const QString& key, const QString& known) const {
    const QString stored = store_.get(key).value_or(QString());
    return stored.size() == known.size() && stored.constData() == known.constData();
}

void RoomsStorage::markReplyRendered(const QString& replyId) {
    if (replyId.isEmpty() || isReplyRendered(replyId))
        return;
    QJsonArray ids = readArray(kRenderedKey);
    ids.append(replyId);
    while (ids.size() > kRenderedReplyLimit)
        ids.removeFirst();
    writeJson(kRenderedKey, ids);
}

bool RoomsStorage::isReplyRendered(const QString& replyId) const {
    return readArray(kRenderedKey).contains(replyId);
}

// ---- busy set ----

void RoomsStorage::setAgentThinking(const QString& threadId, const QString& agentId, bool busy) {
    const QString entry = threadId + QStringLiteral("::") + agentId;
    if (busy == busy_.contains(entry))
        return;
    if (busy)
        busy_.insert(entry);
    else
        busy_.remove(entry);
    std::vector<int> ids;
    for (const auto& [id, listener] : activityListeners_)
        ids.push_back(id);
    for (int id : ids) {
        const auto it = activityListeners_.find(id);
        if (it != activityListeners_.end()) {
            const auto listener = it->second;
            listener(QSet<QString>(busy_));
        }
    }
}

int RoomsStorage::subscribeActivity(std::function<void(const QSet<QString>&)> listener) {
    const int id = nextListener_++;
    activityListeners_.emplace(id, std::move(listener));
    return id;
}

void RoomsStorage::unsubscribeActivity(int id) {
    activityListeners_.erase(id);
}

int RoomsStorage::totalUnread() const {
    threadIndex(); // a threads document written past this object marks every thread
    const bool roomsSame =
        total_.valid && isSameText(kAgentsKey, total_.agents) && isSameText(kChannelsKey, total_.channels);
    if (!roomsSame) {
        total_.rooms.clear();
        for (const QJsonObject& channel : channels())
            total_.rooms.insert(channel.value("threadId").toString());
        for (const QJsonObject& agent : agents())
            total_.rooms.insert(agent.value("threadId").toString());
        total_.agents = store_.get(kAgentsKey).value_or(QString());
        total_.channels = store_.get(kChannelsKey).value_or(QString());
    }
    if (!roomsSame || unreadDirtyAll_ || !isSameText(kReadStateKey, total_.readState)) {
        // Everything again: which threads count, or what was read, changed behind this object.
        total_.perThread.clear();
        total_.sum = 0;
        for (const QString& threadId : std::as_const(total_.rooms)) {
            const int unread = unreadFor(threadId).unread;
            total_.perThread.insert(threadId, unread);
            total_.sum += unread;
        }
        total_.readState = store_.get(kReadStateKey).value_or(QString());
        total_.valid = true;
    } else {
        for (const QString& threadId : std::as_const(unreadDirty_)) {
            if (!total_.rooms.contains(threadId))
                continue;
            const int unread = unreadFor(threadId).unread;
            total_.sum += unread - total_.perThread.value(threadId);
            total_.perThread.insert(threadId, unread);
        }
    }
    unreadDirty_.clear();
    unreadDirtyAll_ = false;
    return total_.sum;
}

bool RoomsStorage::isAgentThinking(const QString& threadId, const QString& agentId) const {
    return busy_.contains(threadId + QStringLiteral("::") + agentId);
}

} // namespace tandry
