/*
 * Keeps one active thread id for the whole process and tells listeners when it changes. The id and
 * the listeners live in one static object, created on first use. Each ActiveRoomsThread object
 * subscribes for its lifetime and passes the news on as its signal.
 */
#include "rooms/models/active_thread.h"

#include <map>
#include <vector>

namespace tandry::rooms {

namespace {

struct Active {
    QString thread;
    std::map<int, std::function<void()>> listeners;
    int next = 1;
};

Active& active() {
    static Active state;
    return state;
}

} // namespace

void setActiveRoomsThread(const QString& threadId) {
    Active& state = active();
    if (state.thread == threadId)
        return;
    // Set before anyone is told, so a listener that asks for the active thread gets the new one.
    state.thread = threadId;
    // A listener may subscribe or unsubscribe while it is told.
    std::vector<int> ids;
    for (const auto& [id, listener] : state.listeners)
        ids.push_back(id);
    for (int id : ids)
        if (const auto it = state.listeners.find(id); it != state.listeners.end()) {
            // Called through a copy: a listener that unsubscribes itself erases the map's entry
            // while it is still running.
            const auto listener = it->second;
            listener();
        }
}

QString activeRoomsThread() {
    return active().thread;
}

int subscribeActiveRoomsThread(std::function<void()> listener) {
    Active& state = active();
    const int id = state.next++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void unsubscribeActiveRoomsThread(int id) {
    active().listeners.erase(id);
}

ActiveRoomsThread::ActiveRoomsThread(QObject* parent)
    : QObject(parent)
    , m_listener(subscribeActiveRoomsThread([this] { emit threadIdChanged(); })) {
}

ActiveRoomsThread::~ActiveRoomsThread() {
    // The listener captures `this`, so it must be gone before the object is.
    unsubscribeActiveRoomsThread(m_listener);
}

} // namespace tandry::rooms
