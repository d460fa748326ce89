#include "app/client_root.h"

#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/server_address.h"
#include "siribridge/siri_bridge.h"
#include "siribridge/siri_snapshot.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "sync/store_hooks.h"
#include "sync/sync.h"

namespace tandry::shell {

ClientRoot::ClientRoot(QString dataDir, RootStatus* status, TokenStorage::Backend backend, QObject* parent)
    : QObject(parent)
    , m_dataDir(std::move(dataDir))
    , m_status(status)
    , m_log(std::make_unique<Log>()) {
    TokenStorage::Options options;
    options.fallbackDir = m_dataDir;
    options.backend = backend;
    m_tokens = std::make_unique<TokenStorage>(options);
    m_server = std::make_unique<ServerAddress>(m_dataDir);
    m_keyValues = std::make_unique<KeyValueStore>(m_dataDir, QStringLiteral("default"));
    m_persistence = std::make_unique<Persistence>(*m_keyValues);
    m_storage = std::make_unique<Storage>(*m_persistence, engineHooks(m_sync));

    ApiSocket::Dependencies socket;
    socket.tokenStorage = m_tokens.get();
    socket.network = &m_network;
    socket.log = m_log.get();
    m_socket = std::make_unique<ApiSocket>(socket);

    Sync::Dependencies sync;
    sync.storage = m_storage.get();
    sync.socket = m_socket.get();
    sync.persistence = m_persistence.get();
    sync.log = m_log.get();
    sync.network = &m_network;
    sync.serverUrl = m_server->getServerUrl();
    m_sync = std::make_unique<Sync>(sync);

    connect(m_sync.get(), &Sync::notificationRequested, this, &ClientRoot::notificationRequested);
    connect(m_storage.get(), &Storage::socketStatusChanged, this,
            [this] { m_status->setConnectionStatus(m_storage->socketStatus()); });
    connect(m_storage.get(), &Storage::sessionsChanged, this,
            [this] { m_status->setSessionCount(int(m_storage->state().sessions.size())); });
}

// The bridge reads the engine, which goes before the channel and the store it writes to.
ClientRoot::~ClientRoot() {
    m_siriBridge.reset();
    m_sync.reset();
    m_socket.reset();
}

void ClientRoot::setWindowCondition(const WindowCondition& window) {
    m_sync->setPresence(appPresenceOf(window));
    // Shown or hidden (a minimised window counts as hidden), the snapshot is brought up to date.
    const bool shown = window.visible && !window.minimised;
    if (m_siriBridge && m_windowShown && *m_windowShown != shown)
        m_siriBridge->trigger();
    m_windowShown = shown;
}

void ClientRoot::startSiriBridge(SiriWriter write) {
    if (m_siriBridge)
        return;
    SiriBridge::Dependencies bridge;
    // Signed out (no token) or not started (no encryption root): nothing to write, the file keeps the last.
    bridge.build = [this]() -> std::optional<QString> {
        const auto snapshot = buildSiriState(
            {m_server->getServerUrl(), m_sync->getAuthToken(), m_sync->encryption(), &m_storage->state()});
        return snapshot ? std::optional<QString>(snapshot->toJson()) : std::nullopt;
    };
    bridge.write = std::move(write);
    m_siriBridge = std::make_unique<SiriBridge>(std::move(bridge));
    connect(m_storage.get(), &Storage::changed, this, [this] {
        if (m_siriBridge)
            m_siriBridge->trigger();
    });
    m_siriBridge->start(true);
}

QCoro::Task<> ClientRoot::start() {
    std::optional<AuthCredentials> credentials;
    try {
        credentials = co_await m_tokens->getCredentials();
        if (credentials) {
            const AuthCredentials stored = *credentials;
            co_await m_sync->restore(stored);
            co_return;
        }
    } catch (const std::exception& failure) {
        m_log->log(QStringLiteral("start: the stored account could not be restored: ") +
                   QString::fromUtf8(failure.what()));
    }
    // Nothing stored, or nothing usable: the credentials stay where they are for the next start.
    m_status->setConnectionStatus(QStringLiteral("signed out"));
}

} // namespace tandry::shell
