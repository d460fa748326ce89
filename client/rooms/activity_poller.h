#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "rooms/agent_relay.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace tandry::rooms {

// Polls what the agents of the open thread are doing: every 1800 ms while any of them works, backing off up
// to 15 s while all are idle. Runs between start() and stop() only.
class ActivityPoller {
public:
    struct Target {
        QString agentId;
        QString sessionId; // channel id + ":" + agent id in a channel, the agent id in a direct thread
        QString gatewayType;
        QString machineId; // empty for the local machine
    };
    static constexpr int kBusyDelayMs = 1800;
    static constexpr int kIdleCapMs = 15000;
    // How long to wait after a round that found nobody working, the `idleRounds`-th in a row.
    static int idleDelayMs(int idleRounds);

    ActivityPoller(AgentRelay& relay, Scheduler& scheduler, std::function<void()> changed = {});
    ~ActivityPoller();

    void start(QList<Target> targets); // restarts when already polling
    void stop();                       // and clears the activity
    bool isPolling() const { return m_generation > 0 && m_polling; }

    AgentActivity activityOf(const QString& agentId) const { return m_activity.value(agentId); }
    // Whether the agent shows as working: busy here, or its activity is not done and has steps.
    bool isWorking(const QString& agentId, bool busy) const;

private:
    QCoro::Task<> round(int generation);
    void scheduleNext(int generation, int ms);

    AgentRelay& m_relay;
    Scheduler& m_scheduler;
    std::function<void()> m_changed;
    QList<Target> m_targets;
    QHash<QString, AgentActivity> m_activity;
    int m_generation = 0;
    int m_idleRounds = 0;
    bool m_polling = false;
    Scheduler::Handle m_timer = 0;
    LifeGuard m_guard;
};

} // namespace tandry::rooms
