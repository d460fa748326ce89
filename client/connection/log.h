#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>

namespace tandry {

// The in-memory log shown by the developer screens: the last 5000 lines, oldest first. Never give it a
// secret.
class Log {
public:
    static constexpr int maxLogs = 5000;
    using Listener = std::function<void()>;

    void log(const QString& line);
    QStringList getLogs() const;
    int getCount() const { return int(m_lines.size()); }
    // The line written last (empty when there is none), without copying the others.
    QString newest() const { return m_lines.empty() ? QString() : m_lines.back(); }
    void clear();
    // Listeners run synchronously inside log() and clear(); the returned function unsubscribes.
    std::function<void()> onChange(Listener listener);

private:
    void notify();

    std::deque<QString> m_lines;
    std::map<quint64, Listener> m_listeners;
    quint64 m_nextListener = 1;
};

} // namespace tandry
