#include "store/message_list.h"

#include <algorithm>

namespace tandry {
namespace {
// True when the item with key `a` is shown above the one with key `b`.
template <typename K> bool above(const K& a, const K& b) {
    return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.seq < b.seq;
}
} // namespace

MessagePtr MessageList::find(const QString& id) const {
    const auto row = rowOf(id);
    return row ? items_.at(*row) : nullptr;
}

std::optional<qsizetype> MessageList::rowOf(const QString& id) const {
    const auto it = keys_.constFind(id);
    if (it == keys_.constEnd())
        return std::nullopt;
    const qsizetype row = lowerBound(it.value());
    if (row < items_.size() && items_.at(row)->id == id)
        return row;
    return std::nullopt;
}

MessageList::Key MessageList::keyFor(const MessagePtr& message) const {
    const auto it = keys_.constFind(message->id);
    return Key{message->createdAt, it == keys_.constEnd() ? nextSeq_ : it->seq};
}

qsizetype MessageList::lowerBound(const Key& key) const {
    const auto it =
        std::lower_bound(items_.begin(), items_.end(), key, [this](const MessagePtr& item, const Key& k) {
            return above(keys_.value(item->id), k);
        });
    return it - items_.begin();
}

qsizetype MessageList::insertionRow(const MessagePtr& message) const {
    return lowerBound(keyFor(message));
}

void MessageList::insertAt(qsizetype row, const MessagePtr& message) {
    const Key key = keyFor(message);
    if (key.seq == nextSeq_)
        ++nextSeq_;
    keys_.insert(message->id, key);
    items_.insert(row, message);
}

void MessageList::replaceAt(qsizetype row, const MessagePtr& message) {
    items_[row] = message;
}

void MessageList::removeAt(qsizetype row) {
    // The key stays, so an item that comes back keeps its place among items of the same time.
    items_.removeAt(row);
}

void MessageList::upsert(const MessagePtr& message) {
    if (const auto row = rowOf(message->id)) {
        if (items_.at(*row)->createdAt == message->createdAt) {
            replaceAt(*row, message);
            return;
        }
        removeAt(*row);
    }
    insertAt(insertionRow(message), message);
}

} // namespace tandry
