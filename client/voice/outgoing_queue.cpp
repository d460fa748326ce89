/*
 * Appends each text, trims from the front past the limit, and hands the whole backlog over by
 * swapping.
 */
#include "voice/outgoing_queue.h"

namespace tandry::voice {

void OutgoingQueue::push(Kind kind, const QString& text) {
    m_items.push_back({kind, text});
    while (m_items.size() > kLimit)
        m_items.pop_front();
}

std::deque<OutgoingQueue::Item> OutgoingQueue::take() {
    std::deque<Item> items;
    items.swap(m_items);
    return items;
}

} // namespace tandry::voice
