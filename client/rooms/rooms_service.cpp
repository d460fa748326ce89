#include "rooms/rooms_service.h"

#include "connection/log.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "rooms/rooms_storage.h"

namespace tandry::rooms {

RoomsService::RoomsService(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
    Scheduler& scheduler = *m_deps.scheduler;
    m_rest = std::make_unique<RestClient>(
        RestClient::Dependencies{m_deps.network, m_deps.serverUrl, m_deps.log, m_deps.backoff, true});
    auto credentials = [this] {
        return m_credentials.value_or(AuthCredentials{});
    };
    m_relay = std::make_unique<AgentRelay>(
        AgentRelay::Dependencies{m_deps.network, m_deps.serverUrl, credentials, m_deps.chatTimeoutMs});
    m_remote = std::make_unique<ServerRoomsRemote>(*m_rest, credentials, *m_relay);
    // Sealed under the account secret of the current credentials; nothing opens without them.
    RoomsSealer sealer{[this](const QJsonValue& value) {
                           return m_encryption ? m_encryption->encryptRaw(value) : QString();
                       },
                       [this](QStringView text) -> std::optional<QJsonValue> {
                           if (!m_encryption)
                               return std::nullopt;
                           return m_encryption->decryptRaw(text);
                       }};
    m_sync = std::make_unique<RoomsSync>(*m_deps.storage, *m_remote, std::move(sealer), scheduler,
                                         m_deps.deviceId);
    if (Log* log = m_deps.log)
        m_sync->setWarning([log](const QString& line) { log->log(line); });
    const Wait wait = [&scheduler](int ms, std::function<void()> then) {
        scheduler.schedule("rooms-retry", ms, std::move(then));
    };
    m_dispatch = std::make_unique<RoomsDispatch>(*m_deps.storage, m_relay->sender(), wait);
    m_watchers = std::make_unique<WatcherRunner>(*m_deps.storage, m_relay->sender(), m_deps.zone);
    m_watchers->setClaim([this](const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
        claim(watcher, std::move(decided));
    });
    m_activity = std::make_unique<ActivityPoller>(*m_relay, scheduler);
}

RoomsService::~RoomsService() {
    m_guard.end();
    for (Scheduler::Handle handle : {m_pullTimer, m_tickTimer})
        if (handle)
            m_deps.scheduler->cancel(handle);
}

void RoomsService::schedulePull() {
    m_pullTimer = m_deps.scheduler->schedule("rooms-pull", kPullIntervalMs, [this] {
        m_pullTimer = 0;
        if (m_active)
            refresh();
        schedulePull();
    });
}

void RoomsService::scheduleTick() {
    m_tickTimer = m_deps.scheduler->schedule("rooms-tick", kTickIntervalMs, [this] {
        m_tickTimer = 0;
        if (m_active)
            m_watchers->tick();
        scheduleTick();
    });
}

void RoomsService::start(AuthCredentials credentials) {
    const auto secret = decodeBase64(credentials.secret, Base64Variant::Url);
    if (!m_credentials || m_credentials->secret != credentials.secret)
        m_encryption = secret ? Encryption::create(*secret) : nullptr;
    m_credentials = std::move(credentials);
    if (!m_started) {
        m_started = true;
        schedulePull();
        scheduleTick();
    }
    refresh();
}

void RoomsService::setActive(bool active) {
    const bool becameActive = active && !m_active;
    m_active = active;
    if (becameActive && m_started)
        refresh();
}

QCoro::Task<> RoomsService::refresh() {
    if (!m_credentials || !m_encryption)
        co_return;
    const LifeGuard::Token token = m_guard.token();
    co_await m_sync->pull();
    co_await stayAlive(token);
    co_await m_sync->drainReplyInbox();
    co_await stayAlive(token);
}

void RoomsService::claim(const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided) {
    if (!m_credentials || !m_encryption || !m_sync->pushesEnabled())
        return decided(
            ClaimAnswer::Failed); // a device that has not merged the account's watchers yet runs none
    [](RoomsService* self, LifeGuard::Token token, QString id, qint64 dueAt,
       std::function<void(ClaimAnswer)> decided) -> QCoro::Task<> {
        const ClaimAnswer answer = co_await self->m_sync->claimWatcherRun(id, dueAt);
        co_await stayAlive(token);
        decided(answer);
    }(this, m_guard.token(), watcher.value("id").toString(), qint64(watcher.value("nextRunAt").toDouble()),
                                                 std::move(decided));
}

} // namespace tandry::rooms
