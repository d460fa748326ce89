#include "app/client_root.h"

#include "connection/api_socket.h"
#include "connection/log.h"
#include "connection/server_address.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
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
    // The store and the engine call each other: a synced setting and a user look-up go to the engine.
    Storage::Hooks hooks;
    hooks.syncSettings = [this](const QJsonObject& delta) {
        m_sync->applySettings(delta);
    };
    hooks.assumeUsers = [this](const QStringList& userIds) {
        m_sync->assumeUsers(userIds);
    };
    m_storage = std::make_unique<Storage>(*m_persistence, hooks);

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

// The engine goes before the channel and the store it writes to.
ClientRoot::~ClientRoot() {
    m_sync.reset();
    m_socket.reset();
}

void ClientRoot::setWindowCondition(const WindowCondition& window) {
    m_sync->setPresence(appPresenceOf(window));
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
