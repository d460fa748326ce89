#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandry::rooms {

// One synced document: the local key it lives under on this device and its key in the server's store.
struct SyncedDocument {
    QString localKey;
    QString serverKey;
};
// The six synced documents, in the order a pull walks them.
const QList<SyncedDocument>& syncedDocuments();

// Merges this device's copy of a document with the server's, record by record, so that changes made on two
// devices to different records both survive. Either side may be missing; nullopt only when both are.
std::optional<QJsonValue> mergeRoomsDocument(const QString& localKey, const std::optional<QJsonValue>& local,
                                             const std::optional<QJsonValue>& server);

// The key under which two copies of a thread message are the same message: an agent reply's server reply
// id when it has one (a reply shown live on one device and recovered from the inbox on another is one
// message), else the message id.
QString messageKey(const QJsonObject& message);

// A thread's deletion marks: the ids (and server reply ids) of messages the user deleted, so that no copy of
// the thread on another device, nor the reply inbox, brings them back. Bounded: the oldest marks go first.
inline const QString kDeletedMessagesField = QStringLiteral("deletedMessages");
constexpr int kDeletionMarkLimit = 500;
// Both lists' marks, this device's first, each once, the newest kDeletionMarkLimit kept.
QStringList mergeDeletionMarks(const QStringList& local, const QStringList& server);

} // namespace tandry::rooms
