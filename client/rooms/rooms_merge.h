#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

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

} // namespace tandry::rooms
