#include "store/message_list.h"

#include <algorithm>

namespace tandry {
namespace {
// True when the item with key `a` is shown above the one with key `b`.
template <typename K> bool above(const K& a, const K& b) {
    return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.seq < b.seq;
}
} // namespace

QList<MessagePtr> MessageList::items() const {
    QList<MessagePtr> items;
    items.reserve(entries_.size());
    for (const Entry& entry : entries_)
        items << entry.message;
    return items;
}

MessagePtr MessageList::find(const QString& id) const {
    const auto row = rowOf(id);
    return row ? entries_.at(*row).message : nullptr;
}

std::optional<qsizetype> MessageList::rowOf(const QString& id) const {
    const auto it = keys_.constFind(id);
    if (it == keys_.constEnd())
        return std::nullopt;
    const qsizetype row = lowerBound(it.value());
    if (row < entries_.size() && entries_.at(row).message->id == id)
        return row;
    return std::nullopt;
}

MessageList::Key MessageList::keyFor(const MessagePtr& message) const {
    const auto it = keys_.constFind(message->id);
    return Key{message->createdAt, it == keys_.constEnd() ? nextSeq_ : it->seq};
}

qsizetype MessageList::lowerBound(const Key& key) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& entry, const Key& k) { return above(entry.key, k); });
    return it - entries_.begin();
}

qsizetype MessageList::insertionRow(const MessagePtr& message) const {
    return lowerBound(keyFor(message));
}

void MessageList::insertAt(qsizetype row, const MessagePtr& message) {
    const Key key = keyFor(message);
    if (key.seq == nextSeq_)
        ++nextSeq_;
    keys_.insert(message->id, key);
    entries_.insert(row, Entry{key, message});
}

void MessageList::replaceAt(qsizetype row, const MessagePtr& message) {
    entries_[row].message = message;
}

void MessageList::removeAt(qsizetype row) {
    // The key stays, so an item that comes back keeps its place among items of the same time.
    entries_.removeAt(row);
}

void MessageList::upsert(const MessagePtr& message) {
    if (const auto row = rowOf(message->id)) {
        if (entries_.at(*row).message->createdAt == message->createdAt) {
            replaceAt(*row, message);
            return;
        }
        removeAt(*row);
    }
    insertAt(insertionRow(message), message);
}

} // namespace tandry
