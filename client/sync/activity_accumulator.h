#pragma once

#include "sync/scheduler_ref.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// One session's activity as the channel's `activity` event reports it.
struct ActivityUpdate {
    QString id;
    bool active = false;
    qint64 activeAt = 0;
    bool thinking = false;
    bool operator==(const ActivityUpdate&) const = default;
};

// Merges bursts of activity events into batches. A session's first event, a change of its active or thinking
// flag, or an activity time more than a minute after the last one handed on flushes at once; anything else
// waits at most `debounceDelay` ms after the first unflushed event (later events do not restart the timer).
class ActivityUpdateAccumulator {
public:
    using Batch = QMap<QString, ActivityUpdate>;
    using FlushHandler = std::function<void(const Batch&)>;

    explicit ActivityUpdateAccumulator(FlushHandler flushHandler, int debounceDelay = 500,
                                       Scheduler* scheduler = nullptr);
    ~ActivityUpdateAccumulator();

    void addUpdate(const ActivityUpdate& update);
    void flush();  // flush now and cancel the timer
    void cancel(); // cancel the timer and drop pending updates
    void reset();  // cancel and forget what was handed on

    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Emitted {
        bool active;
        bool thinking;
        qint64 activeAt;
    };
    void stopTimer();

    FlushHandler m_flushHandler;
    int m_debounceDelay;
    SchedulerRef m_scheduler;
    Batch m_pending;
    QMap<QString, Emitted> m_lastEmitted;
    std::optional<Scheduler::Handle> m_timer;
};

} // namespace tandry
