#pragma once

#include "rooms/rooms_clock.h"
#include "rooms/thread_index.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace tandry {

class KeyValueStore;

namespace rooms {
inline const QString kAgentsKey = QStringLiteral("rooms-agents");
inline const QString kChannelsKey = QStringLiteral("rooms-channels");
inline const QString kWatchersKey = QStringLiteral("rooms-watchers");
inline const QString kTeamsKey = QStringLiteral("rooms-teams");
inline const QString kWorkflowsKey = QStringLiteral("rooms-workflows");
inline const QString kAuditKey = QStringLiteral("rooms-audit");
inline const QString kAuditHeadKey = QStringLiteral("rooms-audit-head"); // {seq, hash} of the last entry
inline const QString kThreadsKey = QStringLiteral("agent-chat-threads");
inline const QString kCanvasKey = QStringLiteral("rooms-canvas");
inline const QString kMemoryKey = QStringLiteral("rooms-thread-memory");
inline const QString kReadStateKey = QStringLiteral("rooms-read-state");
inline const QString kRenderedKey = QStringLiteral("rooms-reply-rendered");
inline const QString kSelfProfileKey = QStringLiteral("rooms-self-profile");
inline const QString kVoiceAgentKey = QStringLiteral("rooms-voice-agent");
inline const QString kSeededKey = QStringLiteral("rooms-seeded-v1");
inline const QString kSeededPiKey = QStringLiteral("rooms-seeded-pi-v1");
} // namespace rooms

// The Rooms records on this device, kept as JSON documents under fixed keys of the app's key-value store.
// Every operation reads its key's whole document, changes it and writes it back at once; every write
// tells the listeners of that key (and those of every key), so screens and sync re-read what changed.
class RoomsStorage {
public:
    using Listener = std::function<void(const QString& key)>;

    explicit RoomsStorage(KeyValueStore& store, RoomsClock clock = {});
    ~RoomsStorage();
    RoomsStorage(const RoomsStorage&) = delete;
    RoomsStorage& operator=(const RoomsStorage&) = delete;

    const RoomsClock& clock() const { return clock_; }
    KeyValueStore& store() { return store_; }

    // Listeners: `key` empty listens to every key. Returns an id for unsubscribe().
    int subscribe(const QString& key, Listener listener);
    void unsubscribe(int id);
    // Told, after the key's own listeners, the ids of the threads a write of the threads document changed
    // (added, edited or removed), so a screen of one thread can skip the writes of the others. Returns an id
    // for unsubscribeThreads().
    int subscribeThreads(std::function<void(const QStringList& threadIds)> listener);
    void unsubscribeThreads(int id);
    // Told, after the write, of the messages appendMessagesToThread added to a thread: what arrives here and
    // now (a reply, a watcher's post, the user's own line). A write of the whole threads document (sync's
    // merge of another device's copy) tells nothing here: that is history. Returns an id for
    // unsubscribeAppended().
    using AppendListener = std::function<void(const QString& threadId, const QList<QJsonObject>& messages)>;
    int subscribeAppended(AppendListener listener);
    void unsubscribeAppended(int id);

    // Documents as stored; a missing or unreadable document reads as the empty one of its kind.
    QJsonObject readObject(const QString& key) const;
    QJsonArray readArray(const QString& key) const;
    // A {<array>: [...], deleted?: [...]} document; reads as empty when the array is missing.
    QJsonObject readListDocument(const QString& key, const QString& arrayName) const;
    void writeJson(const QString& key, const QJsonValue& value);
    bool flag(const QString& key) const;
    void setFlag(const QString& key);

    // Agents.
    QList<QJsonObject> agents() const;
    std::optional<QJsonObject> agent(const QString& id) const;
    QJsonObject createAgent(const QJsonObject& fields);
    void updateAgent(const QString& id, const QJsonObject& fields);
    void deleteAgent(const QString& id);
    void toggleAgentPinned(const QString& id);
    void reorderPinnedAgents(const QStringList& ids);

    // Channels.
    QList<QJsonObject> channels() const;
    std::optional<QJsonObject> channel(const QString& id) const;
    QJsonObject createChannel(const QString& name, const QStringList& agentIds);
    void updateChannel(const QString& id, const QJsonObject& fields); // name, agentIds, pinned, sortIndex
    void deleteChannel(const QString& id);
    void toggleChannelPinned(const QString& id);
    void reorderPinnedChannels(const QStringList& ids);
    static QString channelName(const QString& typed); // trimmed, leading "#" removed

    // Creates the default agents and channels once per device, and adds Pi once where it is missing.
    void seedDefaultRooms();

    // Threads (shared with agent chat).
    struct ThreadList {
        QList<QJsonObject> threads;
        QStringList threadOrder;
    };
    ThreadList threadList() const;
    std::optional<QJsonObject> thread(const QString& id) const;
    void saveThread(const QJsonObject& thread);
    QJsonObject appendMessagesToThread(const QString& threadId, const QString& machineId,
                                       const QList<QJsonObject>& messages, const QString& gatewayType = {});
    void toggleMessageReaction(const QString& threadId, const QString& messageId, const QString& emoji);
    void addMessageReaction(const QString& threadId, const QString& messageId, const QString& emoji);
    // Adds each emoji that is not there yet, in one write (nothing is written when none is new).
    void addMessageReactions(const QString& threadId, const QString& messageId, const QStringList& emojis);
    void markAskAnswered(const QString& threadId, const QString& messageId, const QString& answer);
    void deleteMessage(const QString& threadId, const QString& messageId);
    void togglePinMessage(const QString& threadId, const QString& messageId);
    void setThreadArchived(const QString& threadId, bool archived);
    void clearThreadMessages(const QString& threadId);
    QList<QJsonObject> activeThreads(bool includeArchived) const;
    static QString titleFor(const QJsonArray& messages);

    // Profile: {name, avatarUrl}.
    QJsonObject selfProfile() const;
    void saveSelfProfile(const QString& name, const QString& avatarUrl);
    QString selfName() const { return selfProfile().value("name").toString(); }

    // Canvas and memory.
    QString canvas(const QString& threadId) const;
    void setCanvas(const QString& threadId, const QString& text);
    void appendCanvas(const QString& threadId, const QString& text);
    QString threadMemory(const QString& threadId, const QString& agentId) const;
    void setThreadMemory(const QString& threadId, const QString& agentId, const QString& text);
    void appendThreadMemory(const QString& threadId, const QString& agentId, const QString& text);
    // Several notes, each as appendThreadMemory would add it, in one write.
    void appendThreadMemoryNotes(const QString& threadId, const QString& agentId, const QStringList& notes);

    // Read state and rendered replies.
    void markThreadRead(const QString& threadId);
    struct Unread {
        int unread = 0;
        bool mention = false;
    };
    Unread unreadFor(const QString& threadId) const;
    void markReplyRendered(const QString& replyId);
    bool isReplyRendered(const QString& replyId) const;

    // Which agents are working on a reply, per thread (in memory only).
    void setAgentThinking(const QString& threadId, const QString& agentId, bool busy);
    bool isAgentThinking(const QString& threadId, const QString& agentId) const;
    bool anyThinking() const { return !busy_.isEmpty(); }
    // Told with a fresh copy of the busy set whenever it changes. Returns an id for unsubscribeActivity().
    int subscribeActivity(std::function<void(const QSet<QString>&)> listener);
    void unsubscribeActivity(int id);
    // Unread replies over the threads of every channel and agent, each thread once.
    int totalUnread() const;

private:
    using Edit = std::function<bool(QJsonObject&)>; // returns whether the record changed
    QList<QJsonObject> records(const QString& key, const QString& arrayName) const;
    bool editRecord(const QString& key, const QString& arrayName, const QString& id, const Edit& edit);
    void deleteRecord(const QString& key, const QString& arrayName, const QString& id);
    void togglePinned(const QString& key, const QString& arrayName, const QString& id);
    void reorderPinned(const QString& key, const QString& arrayName, const QStringList& ids);
    bool editThread(const QString& threadId, const std::function<bool(QJsonObject&)>& edit);
    bool editMessage(const QString& threadId, const QString& messageId,
                     const std::function<bool(QJsonObject&)>& edit);
    const rooms::ThreadIndex& threadIndex() const;
    void commitThread(const QJsonObject& thread, bool toFront);
    void announceThreads(const QStringList& threadIds);
    bool isSameText(const QString& key, const QString& known) const;
    void writeText(const QString& key, const QString& text);
    void notify(const QString& key);

    KeyValueStore& store_;
    RoomsClock clock_;
    std::map<int, std::pair<QString, Listener>> listeners_;
    int nextListener_ = 1;
    QSet<QString> busy_;
    std::map<int, std::function<void(const QSet<QString>&)>> activityListeners_;
    std::map<int, std::function<void(const QStringList&)>> threadListeners_;
    std::map<int, AppendListener> appendListeners_;

    // Kept parsed between operations while the stored text is the one they were made from: the threads per
    // thread, the other documents whole, and the unread counts per thread version.
    mutable std::optional<rooms::ThreadIndex> threads_;
    // The store's generation of the threads key that threads_ stands for.
    mutable quint64 threadsGeneration_ = 0;
    mutable quint64 nextVersion_ = 1;
    mutable QHash<QString, std::pair<QString, QJsonObject>> parsed_;
    struct UnreadEntry {
        quint64 version = 0;
        int from = 0;
        Unread unread;
    };
    mutable QHash<QString, UnreadEntry> unreadCache_;
    // The unread total, brought up to date by the threads written since it was counted.
    struct Total {
        bool valid = false;
        QString agents, channels, readState; // the stored texts it was counted from
        QSet<QString> rooms;
        QHash<QString, int> perThread;
        int sum = 0;
    };
    mutable Total total_;
    mutable QSet<QString> unreadDirty_;
    mutable bool unreadDirtyAll_ = true;
};

} // namespace tandry
