/*
 * Keeps unsaved drafts in one process-wide map and mirrors the whole map into a single JSON
 * document in the store. setTypedDraftStore comes first: it replaces whatever is in memory with
 * the drafts read from the new store. After that, a keep or drop that changes something rewrites
 * the document, while reads use memory alone.
 */
#include "store/typed_drafts.h"

#include "store/key_value_store.h"

#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

namespace tandry {

namespace {

const QString kStoreKey = QStringLiteral("typed-drafts");
constexpr QChar kSeparator = u'\n';

struct Drafts {
    QHash<QString, QJsonObject> kept;
    // Turns null if the store is destroyed first; writeThrough then does nothing.
    QPointer<KeyValueStore> store;
};

Drafts& drafts() {
    static Drafts all;
    return all;
}

// The separator ends the account part, so a search for account "a" cannot match the entries of
// account "ab".
QString slot(const QString& account, const QString& key) {
    return account + kSeparator + key;
}

void writeThrough() {
    Drafts& all = drafts();
    if (!all.store)
        return;
    // Dropping the last draft removes the document rather than storing an empty object.
    if (all.kept.isEmpty()) {
        all.store->remove(kStoreKey);
        return;
    }
    QJsonObject document;
    for (auto it = all.kept.cbegin(); it != all.kept.cend(); ++it)
        document.insert(it.key(), it.value());
    all.store->set(kStoreKey, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

} // namespace

void setTypedDraftStore(KeyValueStore* store) {
    Drafts& all = drafts();
    all.store = store;
    all.kept.clear();
    if (!store)
        return;
    // A document that does not read gives no drafts; it is left as it is until the next draft is kept.
    const QJsonObject document =
        QJsonDocument::fromJson(store->get(kStoreKey).value_or(QString()).toUtf8()).object();
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.value().isObject() && it.key().contains(kSeparator))
            all.kept.insert(it.key(), it.value().toObject());
    }
}

void keepTypedDraft(const QString& account, const QString& key, const QJsonObject& fields) {
    QJsonObject& kept = drafts().kept[slot(account, key)];
    // Unchanged fields cost no write to the store.
    if (kept == fields)
        return;
    kept = fields;
    writeThrough();
}

std::optional<QJsonObject> typedDraft(const QString& account, const QString& key) {
    const auto& kept = drafts().kept;
    const auto found = kept.constFind(slot(account, key));
    return found == kept.constEnd() ? std::nullopt : std::optional(*found);
}

void dropTypedDraft(const QString& account, const QString& key) {
    if (drafts().kept.remove(slot(account, key)))
        writeThrough();
}

QStringList typedDraftKeys(const QString& account, const QString& prefix) {
    const QString start = slot(account, prefix);
    QStringList keys;
    for (auto it = drafts().kept.cbegin(); it != drafts().kept.cend(); ++it) {
        // For account "ab" the entry "ab\nnote" is cut at 2 + 1 = 3, which gives back "note".
        if (it.key().startsWith(start))
            keys.append(it.key().mid(account.size() + 1));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace tandry
