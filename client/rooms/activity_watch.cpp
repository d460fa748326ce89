/*
 * Reduces several conditions and the stored rooms to one decision: which targets to poll, if any.
 * Every setter and storage notification ends in update(), which works out the targets afresh and
 * compares them with those last handed to the poller. The poller is therefore touched only when
 * the outcome differs.
 */
#include "rooms/activity_watch.h"

#include "rooms/rooms_storage.h"

#include <QJsonArray>

namespace tandry::rooms {
namespace {

// Order matters: the same agents in another order count as a change and restart the polling.
bool sameTargets(const QList<ActivityPoller::Target>& a, const QList<ActivityPoller::Target>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].agentId != b[i].agentId || a[i].sessionId != b[i].sessionId ||
            a[i].gatewayType != b[i].gatewayType || a[i].machineId != b[i].machineId)
            return false;
    return true;
}

ActivityPoller::Target targetOf(const QJsonObject& agent, const QString& sessionId) {
    const QString machine = agent.value("machineId").toString();
    // The stored name "local" becomes an empty machine id, which is how a target marks the local
    // machine. A missing gateway type falls back to "tui".
    return {agent.value("id").toString(), sessionId, agent.value("gatewayType").toString("tui"),
            machine == u"local" ? QString() : machine};
}

} // namespace

ActivityWatch::ActivityWatch(RoomsStorage& storage, std::function<ActivityPoller&()> poller)
    : m_storage(storage)
    , m_poller(std::move(poller)) {
    // The set of agents changes with the agents and the channels' members.
    for (const QString& key : {kAgentsKey, kChannelsKey})
        m_subscriptions.append(m_storage.subscribe(key, [this](const QString&) { update(); }));
}

ActivityWatch::~ActivityWatch() {
    // The callbacks capture this, so they must not outlive the object.
    for (int id : std::as_const(m_subscriptions))
        m_storage.unsubscribe(id);
}

QList<ActivityPoller::Target> ActivityWatch::targetsFor(const RoomsStorage& storage,
                                                        const QString& threadId) {
    QList<ActivityPoller::Target> out;
    if (threadId.isEmpty())
        return out;
    for (const QJsonObject& channel : storage.channels()) {
        if (channel.value("threadId").toString() != threadId)
            continue;
        const QString channelId = channel.value("id").toString();
        // Member ids without a stored agent are skipped.
        for (const QJsonValue& id : channel.value("agentIds").toArray())
            if (const auto agent = storage.agent(id.toString()))
                out.append(targetOf(*agent, channelId + ":" + id.toString()));
        // The first channel with this thread settles the answer, even when the list is empty;
        // direct agents are searched only if no channel matches.
        return out;
    }
    for (const QJsonObject& agent : storage.agents())
        if (agent.value("threadId").toString() == threadId)
            out.append(targetOf(agent, agent.value("id").toString()));
    return out;
}

void ActivityWatch::setOpenThread(const QString& threadId) {
    m_threadId = threadId;
    update();
}

void ActivityWatch::setFocused(bool focused) {
    m_focused = focused;
    update();
}

void ActivityWatch::setAppActive(bool active) {
    m_active = active;
    update();
}

void ActivityWatch::setSignedIn(bool signedIn) {
    m_signedIn = signedIn;
    update();
}

void ActivityWatch::update() {
    const bool wanted = m_signedIn && m_active && m_focused && !m_threadId.isEmpty();
    // An unmet condition gives an empty list, so it shares the stop path with a thread that has no
    // agents.
    const QList<ActivityPoller::Target> targets =
        wanted ? targetsFor(m_storage, m_threadId) : QList<ActivityPoller::Target>();
    if (targets.isEmpty()) {
        if (m_polling)
            m_poller().stop();
        m_polling = false;
        m_targets.clear();
        return;
    }
    // Storage also reports changes that leave the targets alone. Restarting for those would clear
    // the activity on show and reset the idle delay.
    if (m_polling && sameTargets(targets, m_targets))
        return;
    // State is set before start(), which can call the poller's change callback before it returns.
    m_targets = targets;
    m_polling = true;
    m_poller().start(targets);
}

} // namespace tandry::rooms
