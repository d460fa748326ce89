#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <list>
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
        const auto found = index_.constFind(key);
        if (found == index_.constEnd())
            return std::nullopt;
        (*found)->accessTime = now;
        return (*found)->data;
    }

    void set(const QString& key, T data, qint64 now) {
        const auto found = index_.constFind(key);
        if (found != index_.constEnd()) {
            (*found)->data = std::move(data);
            (*found)->accessTime = now;
        } else {
            entries_.push_back(Entry{key, std::move(data), now});
            index_.insert(key, std::prev(entries_.end()));
        }
        if (qsizetype(entries_.size()) > bound_)
            evictOldest();
    }

    // Removes every entry whose key starts with prefix.
    void removeWithPrefix(const QString& prefix) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->key.startsWith(prefix)) {
                index_.remove(it->key);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool contains(const QString& key) const { return index_.contains(key); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    qsizetype bound() const { return bound_; }

private:
    struct Entry {
        QString key;
        T data;
        qint64 accessTime;
    };

    void evictOldest() {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->accessTime < oldest->accessTime)
                oldest = it;
        }
        index_.remove(oldest->key);
        entries_.erase(oldest);
    }

    qsizetype bound_;
    std::list<Entry> entries_; // insertion order
    QHash<QString, typename std::list<Entry>::iterator> index_;
};

} // namespace tandry
