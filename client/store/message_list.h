#pragma once

#include "store/message.h"

#include <QHash>
#include <QList>

#include <optional>

namespace tandry {

// A session's items, newest first by creation time; of items created at the same time, the one the list saw
// later counts as the newer. Finding, inserting and replacing one item cost O(log n) plus the move of the
// items newer than it, so one new record never re-sorts the list and a new newest item is appended.
class MessageList {
public:
    QList<MessagePtr> items() const;
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const MessagePtr& at(qsizetype row) const { return entries_.at(index(row)).message; }
    MessagePtr find(const QString& id) const;
    std::optional<qsizetype> rowOf(const QString& id) const;

    // Where a message not yet in the list would go.
    qsizetype insertionRow(const MessagePtr& message) const;
    void insertAt(qsizetype row, const MessagePtr& message);
    void replaceAt(qsizetype row, const MessagePtr& message);
    void removeAt(qsizetype row);

    // Room for `count` more items, before a batch of them.
    void reserveMore(qsizetype count);
    // Inserts or replaces one item wherever it belongs.
    void upsert(const MessagePtr& message);
    // Inserts the item `source` shows at `row` at the same row here, with the place among items of its time
    // that `source` gave it: for a list that follows `source` a step at a time.
    void insertFrom(const MessageList& source, qsizetype row);

private:
    struct Key {
        double createdAt;
        quint64 seq;
    };
    struct Entry {
        Key key;
        MessagePtr message;
    };
    Key keyFor(const MessagePtr& message) const;
    // The number of stored entries that are not shown above `key`.
    qsizetype countNotAbove(const Key& key) const;
    qsizetype index(qsizetype row) const { return entries_.size() - 1 - row; }

    // Oldest first (the reverse of the rows), so that the usual new message is an append; each key is kept
    // beside its item so that a search needs no look-ups.
    QList<Entry> entries_;
    QHash<QString, Key> keys_;
    quint64 nextSeq_ = 0;
};

} // namespace tandry
