/*
 * Runs polling as a chain of rounds: a round asks for every target's activity, stores the answers,
 * reports the change and schedules the next round. A generation number ties each round and timer
 * to the start() that began it, so work left over from an earlier start ends without touching
 * newer state.
 */
#include "rooms/activity_poller.h"

#include <algorithm>
#include <vector>

namespace tandry::rooms {

// Doubles the busy delay once per idle round: 1 gives 3600, 2 gives 7200, 3 gives 14400, and 4
// would give 28800 but is capped at 15000. The loop ends at the cap, so a large count cannot
// overflow.
int ActivityPoller::idleDelayMs(int idleRounds) {
    qint64 delay = kBusyDelayMs;
    for (int i = 0; i < idleRounds && delay < kIdleCapMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(kIdleCapMs, delay));
}

ActivityPoller::ActivityPoller(AgentRelay& relay, Scheduler& scheduler, std::function<void()> changed)
    : m_relay(relay)
    , m_scheduler(scheduler)
    , m_changed(std::move(changed)) {
}

ActivityPoller::~ActivityPoller() {
    m_guard.end();
    if (m_timer)
        m_scheduler.cancel(m_timer);
}

void ActivityPoller::start(QList<Target> targets) {
    stop();
    m_targets = std::move(targets);
    m_polling = true;
    m_idleRounds = 0;
    round(++m_generation);
}

void ActivityPoller::stop() {
    // A round still awaiting answers sees the new number and drops them.
    ++m_generation;
    m_polling = false;
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
    if (!m_activity.isEmpty()) {
        m_activity.clear();
        if (m_changed)
            m_changed();
    }
}

bool ActivityPoller::isWorking(const QString& agentId, bool busy) const {
    const auto found = m_activity.constFind(agentId);
    return busy || (found != m_activity.cend() && !found->done && !found->steps.isEmpty());
}

void ActivityPoller::scheduleNext(int generation, int ms) {
    m_timer = m_scheduler.schedule("rooms-activity", ms, [this, generation] {
        // The timer has fired, so its handle must not be cancelled later.
        m_timer = 0;
        if (generation == m_generation)
            round(generation);
    });
}

QCoro::Task<> ActivityPoller::round(int generation) {
    const LifeGuard::Token token = m_guard.token();
    // A copy, because start() may replace m_targets during the awaits, and answers are matched to
    // targets by index.
    const QList<Target> targets = m_targets;
    // All agents at once; each answer is awaited in turn.
    std::vector<QCoro::Task<AgentActivity>> calls;
    for (const Target& target : targets)
        calls.push_back(m_relay.activity(target.sessionId, target.gatewayType, target.machineId));
    QList<AgentActivity> answers;
    for (QCoro::Task<AgentActivity>& call : calls) {
        answers.append(co_await std::move(call));
        co_await stayAlive(token);
    }
    if (generation != m_generation)
        co_return;
    bool anyWorking = false;
    for (int i = 0; i < targets.size(); ++i) {
        m_activity.insert(targets[i].agentId, answers[i]);
        anyWorking = anyWorking || !answers[i].done;
    }
    if (m_changed)
        m_changed();
    if (anyWorking) {
        m_idleRounds = 0;
        scheduleNext(generation, kBusyDelayMs);
    } else {
        // Counted before the delay is computed, so the first idle round already waits 3600 ms.
        ++m_idleRounds;
        scheduleNext(generation, idleDelayMs(m_idleRounds));
    }
}

} // namespace tandry::rooms
