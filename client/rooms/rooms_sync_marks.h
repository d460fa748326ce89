#pragma once

#include <QString>
#include <QStringList>

namespace tandry {

class KeyValueStore;

namespace rooms {

// Whether this device holds Rooms records the server has never had. Each time a synced document is known to
// equal the server's copy its digest is kept beside it, so the answer also holds after a restart and before
// Rooms start syncing again.
void markRoomsDocumentSynced(KeyValueStore& store, const QString& localKey, const QString& text);
// The synced documents whose local copy differs from the last copy known to be on the server (or that never
// reached it); none for documents this device does not have.
QStringList unsyncedRoomsDocuments(const KeyValueStore& store);

} // namespace rooms
} // namespace tandry
