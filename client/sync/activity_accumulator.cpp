/*
 * Each update replaces the pending one with the same id, then either flushes at once or makes sure
 * a timer is running. Both ways end in flush, which hands on everything pending as one batch and
 * records what was sent; the next updates are judged against that record.
 */
#include "sync/activity_accumulator.h"

namespace tandry {

namespace {
constexpr qint64 kActivityJumpMs = 60000;
}

ActivityUpdateAccumulator::ActivityUpdateAccumulator(FlushHandler flushHandler, int debounceDelay,
                                                     Scheduler* scheduler)
    : m_flushHandler(std::move(flushHandler))
    , m_debounceDelay(debounceDelay)
    , m_scheduler(scheduler) {
}

ActivityUpdateAccumulator::~ActivityUpdateAccumulator() {
    stopTimer();
}

void ActivityUpdateAccumulator::addUpdate(const ActivityUpdate& update) {
    const auto last = m_lastEmitted.constFind(update.id);
    // The jump must exceed the limit: 60000 ms after the last emitted time still waits, 60001 ms
    // does not.
    const bool urgent = last == m_lastEmitted.constEnd() || last->active != update.active ||
                        last->thinking != update.thinking ||
                        update.activeAt - last->activeAt > kActivityJumpMs;
    m_pending.insert(update.id, update);
    if (urgent) {
        flush();
        return;
    }
    if (!m_timer) {
        m_timer = m_scheduler->schedule(QStringLiteral("activity-flush"), m_debounceDelay, [this] {
            m_timer.reset();
            flush();
        });
    }
}

void ActivityUpdateAccumulator::flush() {
    stopTimer();
    if (m_pending.isEmpty())
        return;
    // The pending map is emptied before the handler runs, so updates added from inside it start a
    // new batch.
    const Batch batch = std::exchange(m_pending, {});
    for (const auto& update : batch)
        m_lastEmitted.insert(update.id, Emitted{update.active, update.thinking, update.activeAt});
    m_flushHandler(batch);
}

void ActivityUpdateAccumulator::cancel() {
    stopTimer();
    m_pending.clear();
}

void ActivityUpdateAccumulator::reset() {
    cancel();
    m_lastEmitted.clear();
}

void ActivityUpdateAccumulator::stopTimer() {
    if (m_timer)
        m_scheduler->cancel(*m_timer);
    m_timer.reset();
}

} // namespace tandry
