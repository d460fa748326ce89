#pragma once

#include "rooms/models/room_message_model.h"

#include "rooms/rooms_client.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace tandry {

namespace rooms {

// The conversation screen of one Rooms thread: the channel `channelId` or else the agent `agentId`. Follows
// the store (sync, replies and other screens change it), keeps the thread marked read while it is shown,
// and sends, reacts, pins and deletes for the screen.
class RoomScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(tandry::RoomsClient* rooms READ rooms WRITE setRooms NOTIFY roomsChanged)
    Q_PROPERTY(QString channelId MEMBER m_channelId WRITE setChannelId NOTIFY targetChanged)
    Q_PROPERTY(QString agentId MEMBER m_agentId WRITE setAgentId NOTIFY targetChanged)
    Q_PROPERTY(bool shown MEMBER m_shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool isChannel READ isChannel NOTIFY changed)
    Q_PROPERTY(bool anyAgent READ anyAgent NOTIFY changed)
    Q_PROPERTY(QString threadId READ threadId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString selfName READ selfName NOTIFY changed)
    Q_PROPERTY(QString fallbackColor READ fallbackColor NOTIFY changed)
    Q_PROPERTY(QString canvas READ canvas NOTIFY changed)
    Q_PROPERTY(bool hasMemory READ hasMemory NOTIFY changed)
    Q_PROPERTY(QVariantList pinned READ pinned NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QVariantList working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString workingSummary READ workingSummaryText NOTIFY workingChanged)
    Q_PROPERTY(QObject* messages READ messages CONSTANT)
public:
    explicit RoomScreenModel(QObject* parent = nullptr);
    ~RoomScreenModel() override;

    RoomsClient* rooms() const { return m_rooms; }
    void setRooms(RoomsClient* client);
    void setChannelId(const QString& id);
    void setAgentId(const QString& id);
    void setShown(bool shown);

    bool found() const { return !m_threadId.isEmpty(); }
    bool isChannel() const { return !m_channel.isEmpty(); }
    bool anyAgent() const { return m_anyAgent; }
    QString threadId() const { return m_threadId; }
    QString title() const;
    QString subtitle() const;
    QString emptyText() const;
    QString placeholder() const;
    QString selfName() const { return m_cast.selfName; }
    QString fallbackColor() const { return m_cast.fallbackColor; }
    QString canvas() const;
    bool hasMemory() const;
    QVariantList pinned() const { return m_pinned; }
    QVariantList members() const;
    QVariantList working() const { return m_working; }
    QString workingSummaryText() const;
    QObject* messages() { return &m_messages; }

    // Sends what the composer holds: a command runs when nothing is attached, anything else goes to the
    // agents. images: [{mimeType, data, localUri}]; files: [{name, mimeType, data}]. False when nothing
    // could be sent (signed out, no agent, nothing to send).
    Q_INVOKABLE bool send(const QString& text, const QVariantList& images = {},
                          const QVariantList& files = {}, const QString& replyToId = {});
    // Sends what the thread view's field holds as a reply to its root message (never a command).
    Q_INVOKABLE bool sendReply(const QString& text, const QString& rootId);
    Q_INVOKABLE void toggleReaction(const QString& messageId, const QString& emoji);
    Q_INVOKABLE void togglePin(const QString& messageId);
    Q_INVOKABLE void deleteMessage(const QString& messageId);
    Q_INVOKABLE void answer(const QString& messageId, const QString& option);
    Q_INVOKABLE void saveCanvas(const QString& text);
    // What each of the thread's agents keeps in mind for this thread: {agentId, name, color, avatarUrl,
    // text}.
    Q_INVOKABLE QVariantList memories() const;
    // Replaces an agent's notes for this thread (blank clears them); agents outside the thread are ignored.
    Q_INVOKABLE void saveMemory(const QString& agentId, const QString& text);
    // Archives the thread and deletes the channel or agent.
    Q_INVOKABLE void deleteTarget();
    // At most eight agents for the @mention being typed: {id, name, color, avatarUrl, kind, member}.
    Q_INVOKABLE QVariantList mentionSuggestions(const QString& typed) const;
    // Commands for "/..." being typed: {name, hint, description}.
    Q_INVOKABLE QVariantList commandSuggestions(const QString& text) const;
    // The thread view of a root message: the root and its replies, {messageId, author, color, isUser,
    // content, spans (as the message list's), root}.
    Q_INVOKABLE QVariantList threadOf(const QString& rootId) const;
    Q_INVOKABLE QString messageText(const QString& messageId) const; // one line of 70 for the reply bar
    Q_INVOKABLE QString messageAuthor(const QString& messageId) const;
    // Reads what the thread's agents are doing again.
    Q_INVOKABLE void refreshWorking();

    static const QStringList& quickReactions();

signals:
    void roomsChanged();
    void targetChanged();
    void shownChanged();
    void changed();
    void workingChanged();

private:
    bool dispatch(const QString& text, const QVariantList& images, const QVariantList& files,
                  const QString& replyToId);
    void reload();
    void reloadMessages();
    void subscribe();
    void unsubscribe();
    void watchThread(bool on);
    QList<QJsonObject> threadAgents() const;

    QPointer<RoomsClient> m_rooms;
    QString m_channelId, m_agentId;
    bool m_shown = false;
    QJsonObject m_channel, m_agent;
    QString m_threadId;
    bool m_anyAgent = false;
    ThreadCast m_cast;
    QVariantList m_pinned;
    QVariantList m_working;
    RoomMessageModel m_messages;
    int m_listener = 0;
    int m_threadsListener = 0;
    int m_activityListener = 0;
};

} // namespace rooms
} // namespace tandry
