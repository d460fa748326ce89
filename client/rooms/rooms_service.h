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

// Rooms on this page, live: dispatch and watchers talk to agents through the server's relay, the synced
// documents follow the account's other devices, the reply inbox is drained, and due watchers are claimed
// before they run so that only one device runs them. Started by the first Rooms screen that appears with
// credentials; from then on it pulls every 7 s and ticks the watchers every 30 s while the app is active.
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
    // The app became active (pull and drain at once) or went to the background (timers do nothing).
    void setActive(bool active);
    bool isStarted() const { return m_started; }

    // One pull followed by an inbox drain (skipped without credentials).
    QCoro::Task<> refresh();

    RoomsDispatch& dispatch() { return *m_dispatch; }
    WatcherRunner& watchers() { return *m_watchers; }
    RoomsSync& sync() { return *m_sync; }
    AgentRelay& relay() { return *m_relay; }
    ActivityPoller& activity() { return *m_activity; }

private:
    void schedulePull();
    void scheduleTick();
    void claim(const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided);

    Dependencies m_deps;
    std::optional<AuthCredentials> m_credentials;
    std::unique_ptr<Encryption> m_encryption;
    std::unique_ptr<RestClient> m_rest;
    std::unique_ptr<AgentRelay> m_relay;
    std::unique_ptr<ServerRoomsRemote> m_remote;
    std::unique_ptr<RoomsSync> m_sync;
    std::unique_ptr<RoomsDispatch> m_dispatch;
    std::unique_ptr<WatcherRunner> m_watchers;
    std::unique_ptr<ActivityPoller> m_activity;
    bool m_started = false;
    bool m_active = true;
    Scheduler::Handle m_pullTimer = 0;
    Scheduler::Handle m_tickTimer = 0;
    LifeGuard m_guard;
};

} // namespace rooms
} // namespace tandry
