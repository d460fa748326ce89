#pragma once

#include <QString>

#include <deque>

namespace tandry::voice {

// Texts for the agent kept while the conversation is not connected: at most 20, the oldest dropped first.
class OutgoingQueue {
public:
    enum class Kind { Text, Context };
    struct Item {
        Kind kind;
        QString text;
        bool operator==(const Item&) const = default;
    };
    static constexpr std::size_t kLimit = 20;

    void push(Kind kind, const QString& text);
    // Everything queued, oldest first; the queue is then empty.
    std::deque<Item> take();
    void clear() { m_items.clear(); }
    std::size_t size() const { return m_items.size(); }

private:
    std::deque<Item> m_items;
};

} // namespace tandry::voice
