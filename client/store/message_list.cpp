#include "store/message_list.h"

#include <algorithm>

namespace tandry {
namespace {
// True when the item with key `a` is shown above (newer than) the one with key `b`. Of two items created in
// the same millisecond the one seen later is the newer: records arrive oldest first, so a question and its
// reply, or an agent's text and the tool call that follows it in one record, keep their order.
template <typename K> bool above(const K& a, const K& b) {
    return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.seq > b.seq;
}
} // namespace

QList<MessagePtr> MessageList::items() const {
    QList<MessagePtr> items;
    items.reserve(entries_.size());
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it)
        items << it->message;
    return items;
}

MessagePtr MessageList::find(const QString& id) const {
    const auto row = rowOf(id);
    return row ? at(*row) : nullptr;
}

qsizetype MessageList::countNotAbove(const Key& key) const {
    const auto it = std::partition_point(entries_.begin(), entries_.end(),
                                         [&key](const Entry& entry) { return !above(entry.key, key); });
    return it - entries_.begin();
}

std::optional<qsizetype> MessageList::rowOf(const QString& id) const {
    const auto it = keys_.constFind(id);
    if (it == keys_.constEnd())
        return std::nullopt;
    // The item itself is the last entry not shown above its own key.
    const qsizetype position = countNotAbove(it.value()) - 1;
    if (position >= 0 && entries_.at(position).message->id == id)
        return entries_.size() - 1 - position;
    return std::nullopt;
}

MessageList::Key MessageList::keyFor(const MessagePtr& message) const {
    const auto it = keys_.constFind(message->id);
    return Key{message->createdAt, it == keys_.constEnd() ? nextSeq_ : it->seq};
}

qsizetype MessageList::insertionRow(const MessagePtr& message) const {
    return entries_.size() - countNotAbove(keyFor(message));
}

void MessageList::insertAt(qsizetype row, const MessagePtr& message) {
    const Key key = keyFor(message);
    if (key.seq == nextSeq_)
        ++nextSeq_;
    keys_.insert(message->id, key);
    entries_.insert(entries_.size() - row, Entry{key, message});
}

void MessageList::insertFrom(const MessageList& source, qsizetype row) {
    const Entry& entry = source.entries_.at(source.index(row));
    keys_.insert(entry.message->id, entry.key);
    nextSeq_ = std::max(nextSeq_, source.nextSeq_);
    entries_.insert(entries_.size() - row, entry);
}

void MessageList::replaceAt(qsizetype row, const MessagePtr& message) {
    entries_[index(row)].message = message;
}

void MessageList::removeAt(qsizetype row) {
    // The key stays, so an item that comes back keeps its place among items of the same time.
    entries_.removeAt(index(row));
}

void MessageList::reserveMore(qsizetype count) {
    const qsizetype needed = entries_.size() + count;
    if (needed <= entries_.capacity())
        return;
    // Grown by half at least: a reserve of just what one small batch needs would move the whole list at
    // every batch.
    const qsizetype target = std::max(needed, entries_.capacity() + entries_.capacity() / 2);
    entries_.reserve(target);
    keys_.reserve(target);
}

void MessageList::upsert(const MessagePtr& message) {
    if (const auto row = rowOf(message->id)) {
        if (at(*row)->createdAt == message->createdAt) {
            replaceAt(*row, message);
            return;
        }
        removeAt(*row);
    }
    insertAt(insertionRow(message), message);
}

} // namespace tandry
