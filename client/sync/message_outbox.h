#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tandry {

class KeyValueFolder;

// A user message kept on this device from the moment it is written until the server's copy of it has been
// seen, so that a message the channel could not take is sent later, even after a restart. It holds the
// message as the channel event carries it, sealed for its session: nothing of the text is kept in the clear.
struct OutboxMessage {
    QString sessionId;
    QString localId;
    QString sealed; // the session-sealed record, exactly as sent
    QString permissionMode;
    qint64 createdAt = 0; // ms since the epoch: when the user wrote it

    // The payload of the channel's "message" event.
    QJsonObject event() const;
    bool operator==(const OutboxMessage&) const = default;
};

// The messages waiting for the server's copy, one value per message (keyed by its local id) in a folder of
// their own. Every change is written through at once, and costs the same however many messages wait: a
// message must survive a crash right after it was written.
class MessageOutbox {
public:
    // `store` (null: kept in memory only) must outlive this object.
    explicit MessageOutbox(KeyValueFolder* store);

    // Oldest first. `unreadable` counts stored values that are not an outbox message; they stay stored.
    QList<OutboxMessage> load(int* unreadable = nullptr) const;
    // False when the message could not be kept on this device (nothing to keep it in counts as kept).
    bool put(const OutboxMessage& message);
    void remove(const QString& localId);

private:
    KeyValueFolder* m_store;
};

} // namespace tandry
