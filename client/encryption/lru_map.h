#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>

namespace tandry {

// A map bounded by an entry count. Every read or write stamps the entry with the given time; when a write
// takes the map over its bound, the one entry with the smallest time goes (on equal times the one inserted
// first; replacing a key keeps its place in insertion order). So the map never holds more than its bound
// after a write.
template <typename T> class LruMap {
public:
    explicit LruMap(qsizetype bound)
        : bound_(bound) {}

    std::optional<T> get(const QString& key, qint64 now) {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return std::nullopt;
        stamp(key, *found, now);
        return found->data;
    }

    void set(const QString& key, T data, qint64 now) {
        const auto found = entries_.find(key);
        if (found != entries_.end()) {
            found->data = std::move(data);
            stamp(key, *found, now);
        } else {
            const quint64 order = nextOrder_++;
            entries_.insert(key, Entry{std::move(data), now, order});
            byAge_.emplace(Age{now, order}, key);
        }
        if (entries_.size() > bound_)
            evictOldest();
    }

    // Removes every entry whose key starts with prefix.
    void removeWithPrefix(const QString& prefix) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it.key().startsWith(prefix)) {
                byAge_.erase(Age{it->accessTime, it->order});
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool contains(const QString& key) const { return entries_.contains(key); }
    qsizetype size() const { return entries_.size(); }
    qsizetype bound() const { return bound_; }

private:
    struct Entry {
        T data;
        qint64 accessTime;
        quint64 order; // of first insertion
    };
    using Age = std::pair<qint64, quint64>; // oldest first; on equal times, the one inserted first

    void stamp(const QString& key, Entry& entry, qint64 now) {
        if (entry.accessTime == now)
            return;
        byAge_.erase(Age{entry.accessTime, entry.order});
        entry.accessTime = now;
        byAge_.emplace(Age{now, entry.order}, key);
    }

    // Logarithmic, so that a batch far larger than the bound (a whole session opened at once) stays linear.
    void evictOldest() {
        const auto oldest = byAge_.begin();
        entries_.remove(oldest->second);
        byAge_.erase(oldest);
    }

    qsizetype bound_;
    quint64 nextOrder_ = 0;
    QHash<QString, Entry> entries_;
    std::map<Age, QString> byAge_;
};

} // namespace tandry
