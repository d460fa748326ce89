#pragma once

#include "sync/message_outbox.h"
#include "sync/outgoing_message.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

class KeyValueFolder;
class Sync;
enum class SocketStatus;

// How far a message the user wrote on this device has gone.
enum class Delivery {
    None,    // the server's copy has been seen (or the message was never this device's)
    Sending, // written to the live channel; its copy has not come back yet
    Unsent,  // waiting for the channel: sent by itself once the channel is back
    Failed,  // the channel would not take it (over the server's size limit); kept, and tried again on request
};

// Sends the user's messages and follows their delivery. The local echo goes into the list first; the message
// goes into the outbox (kept on this device until the server's copy is seen) and to the channel while it is
// connected. Whatever the channel has not taken is sent once it is connected again, after the session's
// messages have been read, so that a message the server already holds is not sent a second time.
class MessageSender {
public:
    struct Hooks {
        std::function<QString()> makeLocalId; // a fresh id for the local echo
        std::function<qint64()> now;          // ms since the epoch
        std::function<void(const QString&)> log;
    };

    // `outbox` (null: nothing survives a restart) must outlive this object.
    MessageSender(Sync& sync, KeyValueFolder* outbox, Hooks hooks);

    QCoro::Task<> send(QString sessionId, QString text, QString displayText, QList<OutgoingAttachment> images,
                       QList<OutgoingAttachment> files);
    Delivery delivery(const QString& localId) const;
    // False while the message could not be written to the outbox: a restart before it arrives would lose it.
    bool isKept(const QString& localId) const;
    // The local id of the session's message shown as `messageId` while it waits (empty otherwise).
    QString localIdOfMessage(const QString& sessionId, const QString& messageId) const;
    // The server's copy of a message arrived (from a fetch or an update).
    void markDelivered(const QString& sessionId, const std::optional<QString>& localId);
    // Sends what waits, or has the channel try to connect now when it is down; a message that could not be
    // kept is written to the outbox again first.
    void resend(const QString& localId);

    // At start: the messages an earlier run left unsent. Their echoes come back once the sessions are read.
    void restore();
    void onChannelStatus(SocketStatus status);
    // A session removed from this device: its messages cannot go any more.
    void forgetSession(const QString& sessionId);
    // Echoes of restored messages whose sessions are now known; those of sessions gone from the server are
    // dropped. Run once the sessions have been read.
    void showRestored();

private:
    struct Entry {
        OutboxMessage message;
        Delivery state = Delivery::Unsent;
        bool shown = false; // its echo is in the session's list
        bool kept = true;   // in the outbox
    };

    Entry* find(const QString& localId);
    const Entry* find(const QString& localId) const;
    void setState(Entry& entry, Delivery state);
    void keep(Entry& entry);
    void keepAgain();
    void drop(const QString& localId);
    bool channelConnected() const;
    QCoro::Task<> flush();
    void write(const QString& localId);

    Sync& m_sync;
    MessageOutbox m_outbox;
    Hooks m_hooks;
    QList<Entry> m_entries; // oldest first
    bool m_flushing = false;
    bool m_flushAgain = false;
};

} // namespace tandry
