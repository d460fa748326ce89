/*
 * Stores a SHA-256 digest of the text last reported equal to the server's copy and compares it
 * with a fresh digest of the text now held. Writer and reader must build key and digest through
 * the same two helpers, or synced documents would look unsynced.
 */
#include "rooms/rooms_sync_marks.h"

#include "rooms/rooms_merge.h"
#include "store/key_value_store.h"

#include <QCryptographicHash>

namespace tandry::rooms {
namespace {

QString markKey(const QString& localKey) {
    return QStringLiteral("synced-digest:") + localKey;
}

QString digest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

void markRoomsDocumentSynced(KeyValueStore& store, const QString& localKey, const QString& text) {
    const QString mark = digest(text);
    if (store.get(markKey(localKey)) != mark)
        store.set(markKey(localKey), mark);
}

QStringList unsyncedRoomsDocuments(const KeyValueStore& store) {
    QStringList unsynced;
    for (const SyncedDocument& document : syncedDocuments()) {
        const std::optional<QString> text = store.get(document.localKey);
        // A missing mark never equals a digest, so a document that never synced is listed.
        if (text && !text->isEmpty() && store.get(markKey(document.localKey)) != digest(*text))
            unsynced << document.localKey;
    }
    return unsynced;
}

} // namespace tandry::rooms
