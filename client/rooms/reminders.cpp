/*
 * Waits out reminder delays on a scheduler whose timers take an int of milliseconds, by chaining
 * steps of at most a day. Each reminder keeps one id through its chain, and the pending list holds
 * the timer of its current step. A 50-hour delay runs as 24, 24 and 2 hours before the show
 * callback is called.
 */
#include "rooms/reminders.h"

#include <algorithm>

namespace tandry::rooms {

Reminders::Reminders(Scheduler& scheduler, Show show)
    : m_scheduler(scheduler)
    , m_show(std::move(show)) {
}

Reminders::~Reminders() {
    // The timer callbacks hold `this`, so none may be left to fire after destruction.
    cancelAll();
}

void Reminders::schedule(const QString& title, const QString& body, qint64 delayMs, const QJsonObject& data) {
    wait(m_next++, title, body, std::max<qint64>(0, delayMs), data);
}

void Reminders::wait(quint64 id, QString title, QString body, qint64 remainingMs, QJsonObject data) {
    const qint64 step = std::min(remainingMs, kStepMs);
    const Scheduler::Handle timer = m_scheduler.schedule(
        "rooms-reminder", int(step), [this, id, title, body, rest = remainingMs - step, data] {
            // The fired timer leaves the list first; a further step then adds the new one under
            // the same id, so the reminder is counted once.
            m_pending.removeIf([id](const Pending& p) { return p.id == id; });
            if (rest > 0)
                return wait(id, title, body, rest, data);
            if (m_show)
                m_show(title, body, data);
        });
    m_pending.append({id, timer});
}

void Reminders::cancelAll() {
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const Pending& p : pending)
        m_scheduler.cancel(p.timer);
}

} // namespace tandry::rooms
