#pragma once

#include "connection/auth_credentials.h"
#include "connection/backoff.h"
#include "connection/rest_client.h"
#include "connection/scheduler.h"
#include "rooms/activity_poller.h"
#include "rooms/agent_relay.h"
#include "rooms/dispatch.h"
#include "rooms/rooms_remote.h"
#include "rooms/rooms_sync.h"
#include "rooms/watcher_runner.h"

#include <QTimeZone>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tandry {

class Encryption;
class Log;
class RoomsStorage;

namespace rooms {

// Rooms on this page, live: dispatch and watchers talk to agents (through the server's relay unless another
// way is set), the synced documents follow the account's other devices, the reply inbox is drained, and due
// watchers are claimed before they run so that only one device runs them. Started by the first Rooms screen
// that appears with credentials; from then on, until stop(), it pulls every 7 s and ticks the watchers every
// 30 s while the app is active.
class RoomsService {
public:
    static constexpr int kPullIntervalMs = 7000;
    static constexpr int kTickIntervalMs = 30000;

    struct Dependencies {
        QNetworkAccessManager* network = nullptr;
        std::function<QString()> serverUrl;
        RoomsStorage* storage = nullptr;
        Scheduler* scheduler = nullptr; // timers: pushes, pulls, ticks, retries and activity polls
        Log* log = nullptr;
        Backoff backoff;
        QTimeZone zone = QTimeZone::systemTimeZone();
        QString deviceId;      // names this device in watcher claims
        int chatTimeoutMs = 0; // 0: the long agent-turn limit
    };
    explicit RoomsService(Dependencies dependencies);
    ~RoomsService();

    // Stores the credentials (every call); the first call starts the timers. Every call pulls and drains the
    // inbox at once.
    void start(AuthCredentials credentials);
    // Signs Rooms out: forgets the credentials, stops the timers and ends every pull, push, activity poll and
    // relay call still out (their connections are closed; nothing they would have written is written). The
    // parts below are made afresh, so references taken from them before are gone; start() begins again.
    void stop();
    // The app became active (pull and drain at once) or went to the background (timers do nothing).
    void setActive(bool active);
    bool isStarted() const { return m_started; }
    // The way dispatch and watchers reach agents from now on (empty: the server's relay), for example the
    // agents' transport with its direct attempt to a gateway on the user's network. Its calls end with
    // stop().
    void setAgentSend(AgentSend send);
    // Told whenever the sync's problems change (sync().problems() lists them), across stop() and start().
    void setSyncProblemsChanged(std::function<void()> changed);

    // One pull followed by an inbox drain (skipped without credentials).
    QCoro::Task<> refresh();

    RoomsDispatch& dispatch();
    WatcherRunner& watchers();
    RoomsSync& sync();
    AgentRelay& relay();
    ActivityPoller& activity();

private:
    // Everything that talks to the server; its end ends every call it has out.
    struct Live;

    void schedulePull();
    void scheduleTick();
    void cancelTimers();
    void claim(const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided);

    Dependencies m_deps;
    std::optional<AuthCredentials> m_credentials;
    std::unique_ptr<Encryption> m_encryption;
    std::unique_ptr<Live> m_live;
    bool m_started = false;
    bool m_active = true;
    Scheduler::Handle m_pullTimer = 0;
    Scheduler::Handle m_tickTimer = 0;
    std::function<void()> m_problemsChanged;
    AgentSend m_agentSend;
};

} // namespace rooms
} // namespace tandry
