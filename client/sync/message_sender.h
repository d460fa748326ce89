#pragma once

#include "sync/outgoing_message.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

class Sync;

// Sends the user's messages and follows their delivery: the local echo goes into the list first, the sealed
// message to the channel; a message is pending until the server's copy comes back, failed when the channel
// refused it or dropped it unsent.
class MessageSender {
public:
    struct Hooks {
        std::function<QString()> makeLocalId; // a fresh id for the local echo
        std::function<qint64()> now;          // ms since the epoch
        std::function<void(const QString&)> log;
    };

    MessageSender(Sync& sync, Hooks hooks);

    QCoro::Task<> send(QString sessionId, QString text, QString displayText, QList<OutgoingAttachment> images,
                       QList<OutgoingAttachment> files);
    bool isPending(const QString& localId) const { return m_undelivered.contains(localId); }
    bool isFailed(const QString& localId) const { return m_failed.contains(localId); }
    // The server's copy of a message arrived (from a fetch or an update).
    void markDelivered(const QString& sessionId, const std::optional<QString>& localId);

private:
    void markFailed(const QString& sessionId, const QString& localId);

    Sync& m_sync;
    Hooks m_hooks;
    QHash<QString, QString> m_undelivered; // local id -> session id
    QHash<QString, QString> m_failed;      // local id -> session id
};

} // namespace tandry
