/*
 * Runs Rooms for one signed-in account: it builds the parts that talk to the server, feeds them
 * credentials and drives them with two timers. The parts sit together in Live and reach
 * credentials, encryption and callbacks through the service at the time of each call, so those can
 * change without a rebuild. start() stores credentials, arms the timers and refreshes; a refresh
 * pulls the documents, then drains the reply inbox. stop() destroys Live before the credentials go
 * and puts a new, idle one in its place.
 */
#include "rooms/rooms_service.h"

#include "connection/log.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "rooms/rooms_storage.h"

#include <QObject>

namespace tandry::rooms {
namespace {

// Checks the token on both sides of the wait: before, so an ended owner starts no new delay, and
// after, because the owner may have ended during it. The arguments are taken by value since the
// coroutine's frame must own them while suspended.
QCoro::Task<> waitWhileAlive(std::function<QCoro::Task<>(int)> wait, int ms, LifeGuard::Token token) {
    co_await stayAlive(token);
    co_await wait(ms);
    co_await stayAlive(token);
}

// `backoff` whose retries end with the owner: a call aborted by the owner's end is not tried again.
Backoff boundTo(const Backoff& backoff, LifeGuard::Token owner) {
    BackoffOptions options = backoff.options();
    // Wraps the delay already configured rather than replacing it, so the timing and the other
    // options stay as they were.
    options.delay = [wait = options.delay, owner](int ms) {
        return waitWhileAlive(wait, ms, owner);
    };
    return Backoff(std::move(options));
}

} // namespace

// The parts are declared and built in the order they depend on each other: relay and REST client
// first, then the remote over both, then the sync over the remote. They hold references to one
// another, so teardown has to run from users to used.
struct RoomsService::Live {
    Live(RoomsService& service);
    ~Live();
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;

    LifeGuard guard;
    std::unique_ptr<QObject> calls = std::make_unique<QObject>(); // the store's calls end with it
    std::unique_ptr<RestClient> rest;
    std::unique_ptr<AgentRelay> relay;
    std::unique_ptr<ServerRoomsRemote> remote;
    std::unique_ptr<RoomsSync> sync;
    std::unique_ptr<RoomsDispatch> dispatch;
    std::unique_ptr<WatcherRunner> watchers;
    std::unique_ptr<ActivityPoller> activity;
};

RoomsService::Live::Live(RoomsService& service) {
    const Dependencies& deps = service.m_deps;
    Scheduler& scheduler = *deps.scheduler;
    rest = std::make_unique<RestClient>(RestClient::Dependencies{
        deps.network, deps.serverUrl, deps.log, boundTo(deps.backoff, guard.token()), true, calls.get()});
    // Read at each call, so credentials from a later start() apply to the parts already built;
    // before the first start() they are empty.
    auto credentials = [&service] {
        return service.m_credentials.value_or(AuthCredentials{});
    };
    relay = std::make_unique<AgentRelay>(
        AgentRelay::Dependencies{deps.network, deps.serverUrl, credentials, deps.chatTimeoutMs});
    remote = std::make_unique<ServerRoomsRemote>(*rest, credentials, *relay);
    // Sealed under the account secret of the current credentials; nothing opens without them.
    RoomsSealer sealer{[&service](const QJsonValue& value) {
                           return service.m_encryption ? service.m_encryption->encryptRaw(value) : QString();
                       },
                       [&service](QStringView text) -> std::optional<QJsonValue> {
                           if (!service.m_encryption)
                               return std::nullopt;
                           return service.m_encryption->decryptRaw(text);
                       }};
    sync = std::make_unique<RoomsSync>(*deps.storage, *remote, std::move(sealer), scheduler, deps.deviceId);
    if (Log* log = deps.log)
        sync->setWarning([log](const QString& line) { log->log(line); });
    // Looks the callback up when problems change, so one set later, or kept across a stop(), still
    // gets told.
    sync->setProblemsChanged([&service] {
        if (service.m_problemsChanged)
            service.m_problemsChanged();
    });
    const Wait wait = [&scheduler](int ms, std::function<void()> then) {
        scheduler.schedule("rooms-retry", ms, std::move(then));
    };
    // Read at each call, so that a transport set later takes over; its calls end with this part.
    const AgentSend send = [&service, viaRelay = relay->sender(), scope = QPointer<QObject>(calls.get())](
                               const AgentRequest& request, std::function<void(AgentResponse)> done) {
        if (!service.m_agentSend)
            return viaRelay(request, std::move(done));
        AgentRequest scoped = request;
        // Ties the call to this Live, so that a transport from outside is ended by a stop just as
        // the relay's calls are.
        scoped.scope = scope;
        service.m_agentSend(scoped, std::move(done));
    };
    dispatch = std::make_unique<RoomsDispatch>(*deps.storage, send, wait);
    watchers = std::make_unique<WatcherRunner>(*deps.storage, send, deps.zone);
    watchers->setClaim([&service](const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
        service.claim(watcher, std::move(decided));
    });
    activity = std::make_unique<ActivityPoller>(*relay, scheduler);
}

RoomsService::Live::~Live() {
    // Ended first, so that coroutines woken by the closing calls below find their token dead and
    // unwind instead of going on with parts already destroyed.
    guard.end();
    // Users first: each ends its own work, then the relay closes its calls and the store's calls are closed
    // (their retries unwind at the guard).
    activity.reset();
    watchers.reset();
    dispatch.reset();
    sync.reset();
    remote.reset();
    relay.reset();
    // The REST client is not reset here: it goes with the members after this body, so it still
    // exists while its calls are being closed.
    calls.reset();
}

// Live's constructor reads m_deps, so m_deps must stay declared before m_live. The callbacks are
// declared after m_live and do not exist yet at that point, so the constructor may capture the
// service but must not read them.
RoomsService::RoomsService(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_live(std::make_unique<Live>(*this)) {
}

RoomsService::~RoomsService() {
    cancelTimers();
    // Reset by hand because m_agentSend and m_problemsChanged are declared after m_live and would
    // otherwise be destroyed before the parts that call them.
    m_live.reset();
}

RoomsDispatch& RoomsService::dispatch() {
    return *m_live->dispatch;
}

WatcherRunner& RoomsService::watchers() {
    return *m_live->watchers;
}

RoomsSync& RoomsService::sync() {
    return *m_live->sync;
}

AgentRelay& RoomsService::relay() {
    return *m_live->relay;
}

ActivityPoller& RoomsService::activity() {
    return *m_live->activity;
}

void RoomsService::cancelTimers() {
    for (Scheduler::Handle* handle : {&m_pullTimer, &m_tickTimer}) {
        // Zero means no timer is pending, which makes a repeated cancel harmless.
        if (*handle)
            m_deps.scheduler->cancel(*handle);
        *handle = 0;
    }
}

void RoomsService::schedulePull() {
    m_pullTimer = m_deps.scheduler->schedule("rooms-pull", kPullIntervalMs, [this] {
        // The timer has fired, so its handle must not be cancelled later.
        m_pullTimer = 0;
        if (m_active)
            refresh();
        // Rearmed even in the background, where the pull itself is skipped. If the app is inactive
        // at 7 s and active again at 10 s, setActive() pulls at 10 s and this timer next pulls at
        // 14 s.
        schedulePull();
    });
}

void RoomsService::scheduleTick() {
    m_tickTimer = m_deps.scheduler->schedule("rooms-tick", kTickIntervalMs, [this] {
        m_tickTimer = 0;
        if (m_active)
            m_live->watchers->tick();
        scheduleTick();
    });
}

void RoomsService::start(AuthCredentials credentials) {
    const auto secret = decodeBase64Secret(credentials.secret, Base64Variant::Url);
    // Compared before the new credentials are stored below. An unchanged secret keeps the existing
    // encryption; one that does not decode leaves none, and then refresh() and claim() do no
    // server work although the timers run.
    if (!m_credentials || m_credentials->secret != credentials.secret)
        m_encryption = secret ? Encryption::create(secret->view()) : nullptr;
    m_credentials = std::move(credentials);
    if (!m_started) {
        m_started = true;
        schedulePull();
        scheduleTick();
    }
    refresh();
}

void RoomsService::stop() {
    cancelTimers();
    m_started = false;
    m_live.reset(); // before the credentials go: nothing still out may read them
    m_credentials.reset();
    m_encryption.reset();
    // Keeps the accessors valid while signed out. The agent transport and the problems callback
    // are left set for the next start().
    m_live = std::make_unique<Live>(*this);
}

void RoomsService::setAgentSend(AgentSend send) {
    m_agentSend = std::move(send);
}

void RoomsService::setSyncProblemsChanged(std::function<void()> changed) {
    m_problemsChanged = std::move(changed);
}

void RoomsService::setActive(bool active) {
    // Repeated calls with true do not pull again; the change from inactive to active does.
    const bool becameActive = active && !m_active;
    m_active = active;
    if (becameActive && m_started)
        refresh();
}

QCoro::Task<> RoomsService::refresh() {
    if (!m_credentials || !m_encryption)
        co_return;
    // A stop ends the sync below, and with it this refresh.
    RoomsSync& sync = *m_live->sync;
    // Taken together with the sync before the first suspension: after a stop(), m_live is a
    // different object, and reading it again would drain the inbox through the new parts.
    const LifeGuard::Token token = m_live->guard.token();
    co_await sync.pull();
    co_await stayAlive(token);
    co_await sync.drainReplyInbox();
    co_await stayAlive(token);
}

void RoomsService::claim(const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
    if (!m_credentials || !m_encryption || !m_live->sync->pushesEnabled())
        return decided(
            ClaimAnswer::Failed); // a device that has not merged the account's watchers yet runs none
    // Captures nothing: the claim lives in its own frame, which a stop unwinds inside the sync.
    const auto run = [](RoomsSync& sync, LifeGuard::Token token, QString id, qint64 dueAt,
                        std::function<void(ClaimAnswer)> decided) -> QCoro::Task<> {
        const ClaimAnswer answer = co_await sync.claimWatcherRun(id, dueAt);
        // After a stop the coroutine ends here and the decision is not delivered, since the
        // watcher runner that asked is gone.
        co_await stayAlive(token);
        decided(answer);
    };
    // The id and due time are copied into the coroutine's frame, so the watcher object need not
    // outlive this call. JSON numbers are doubles, which hold whole numbers exactly up to 2^53; a
    // missing nextRunAt becomes 0.
    run(*m_live->sync, m_live->guard.token(), watcher.value("id").toString(),
        qint64(watcher.value("nextRunAt").toDouble()), std::move(decided));
}

} // namespace tandry::rooms
