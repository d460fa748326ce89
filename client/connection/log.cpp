/*
 * Keeps a bounded queue of lines and calls the listeners synchronously after each change.
 */
#include "connection/log.h"

namespace tandry {

void Log::log(const QString& line) {
    m_lines.push_back(line);
    // One line arrives per call, so dropping one is enough to hold the limit.
    if (m_lines.size() > std::size_t(maxLogs))
        m_lines.pop_front();
    notify();
}

QStringList Log::getLogs() const {
    return QStringList(m_lines.begin(), m_lines.end());
}

void Log::clear() {
    m_lines.clear();
    notify();
}

std::function<void()> Log::onChange(Listener listener) {
    const quint64 id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    // Captures this, so it must be called only while the log exists.
    return [this, id] {
        m_listeners.erase(id);
    };
}

void Log::notify() {
    // A listener may unsubscribe itself while being called.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

} // namespace tandry
