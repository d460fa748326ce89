#include "app/client_root.h"
#include "app/agents_wiring.h"

#include "account/account_door.h"

#include "connection/api_socket.h"
#include "connection/auth.h"
#include "connection/log.h"
#include "connection/server_address.h"
#include "dev/app_configuration.h"
#include "dev/log_feed.h"
#include "encryption/encoding.h"
#include "encryption/random_source.h"
#include "machines/task_links.h"
#include "rooms/rooms_client.h"
#include "siribridge/siri_bridge.h"
#include "siribridge/siri_snapshot.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "store/storage.h"
#include "store/typed_drafts.h"
#include "sync/store_hooks.h"
#include "sync/sync.h"
#include "voice/voice_runtime.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace tandry::shell {

ClientRoot::ClientRoot(QString dataDir, RootStatus* status, TokenStorage::Backend backend, QObject* parent)
    : ClientRoot(ClientInstance{QString(), std::move(dataDir), TokenStorage::Options().service}, status,
                 backend, parent) {
}

ClientRoot::ClientRoot(ClientInstance instance, RootStatus* status, TokenStorage::Backend backend,
                       QObject* parent)
    : QObject(parent)
    , m_dataDir(std::move(instance.dataDir))
    , m_status(status)
    , m_log(std::make_unique<Log>())
    , m_logFeed(std::make_unique<LogFeed>(m_log.get())) {
    TokenStorage::Options options;
    options.service = instance.keychainService;
    options.fallbackDir = m_dataDir;
    options.backend = backend;
    m_tokens = std::make_unique<TokenStorage>(options);
    m_server = std::make_unique<ServerAddress>(m_dataDir);
    m_keyValues = std::make_unique<KeyValueStore>(m_dataDir, QStringLiteral("default"));
    m_persistence = std::make_unique<Persistence>(*m_keyValues);
    // Edits typed but not saved yet are kept with the local documents, so a restart does not lose them.
    setTypedDraftStore(m_keyValues.get());
    // Messages not yet seen on the server, in a document of their own: they can be large (attachments).
    m_outbox = std::make_unique<KeyValueStore>(m_dataDir, QStringLiteral("message-outbox"));
    // Task changes the server has not taken yet, likewise.
    m_taskOutbox = std::make_unique<KeyValueStore>(m_dataDir, QStringLiteral("task-outbox"));
    m_storage = std::make_unique<Storage>(*m_persistence, engineHooks(m_sync));
    m_changelog = std::make_unique<frame::Changelog>(m_keyValues.get());
    // Analytics only with a key and a host chosen at build time; the user's opt-out is read before each
    // event.
    m_analytics = std::make_unique<frame::Analytics>(
        frame::Analytics::Config{QStringLiteral(TANDRY_ANALYTICS_KEY), QStringLiteral(TANDRY_ANALYTICS_HOST)},
        &m_network, [this] { return m_storage->state().settings.flag(QStringLiteral("analyticsOptOut")); });
    connect(&m_navigator, &frame::Navigator::changed, this, [this] {
        const QString pattern = m_navigator.stack().back().pattern;
        if (!pattern.isEmpty())
            m_analytics->screen(pattern);
        // A session screen coming into view is the session the voice assistant hears about and acts on.
        if (m_voice && pattern == u"/session/<id>")
            m_voice->focusSession(m_navigator.stack().back().params.value(QStringLiteral("id")).toString());
        // Only the session on screen has its new replies read out.
        if (m_voice)
            m_voice->setShownSession(
                pattern == u"/session/<id>"
                    ? m_navigator.stack().back().params.value(QStringLiteral("id")).toString()
                    : QString());
    });

    ApiSocket::Dependencies socket;
    socket.tokenStorage = m_tokens.get();
    socket.network = &m_network;
    socket.log = m_log.get();
    m_socket = std::make_unique<ApiSocket>(socket);

    Sync::Dependencies sync;
    sync.storage = m_storage.get();
    sync.socket = m_socket.get();
    sync.persistence = m_persistence.get();
    sync.outbox = m_outbox.get();
    sync.taskOutbox = m_taskOutbox.get();
    sync.log = m_log.get();
    sync.network = &m_network;
    sync.serverUrl = m_server->getServerUrl();
    m_sync = std::make_unique<Sync>(sync);
    // Sessions started from a task are linked back to it in the task list.
    installTaskLinker(*m_sync, RestClient::Dependencies{&m_network, [url = sync.serverUrl] { return url; },
                                                        m_log.get(), Backoff{}});

    // Rooms keeps its documents beside the rest of the page's local storage and reaches agents through the
    // agents' transport (wired with it below) with the engine's credentials.
    RoomsClient::Dependencies rooms;
    rooms.network = &m_network;
    rooms.serverUrl = [this] {
        return m_server->getServerUrl();
    };
    rooms.credentials = [this] {
        return m_sync->credentials();
    };
    rooms.store = m_keyValues.get();
    rooms.log = m_log.get();
    rooms.deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_rooms = std::make_unique<RoomsClient>(rooms);
    m_agents =
        makeAgentsClient({&m_network, m_server.get(), m_sync.get(), m_storage.get(), m_rooms.get(), m_dataDir,
                          instance.keychainService, backend == TokenStorage::Backend::FileOnly});
    // A plain "/remind" comes due as a desktop notification.
    connect(m_rooms.get(), &RoomsClient::notificationRequested, this, &ClientRoot::notificationRequested);
    // The voice assistant and the reader; the read-out key arrives with the start-up below.
    voice::VoiceConfig voiceConfig = voice::voiceConfigFromEnvironment();
    voiceConfig.key.clear();
    m_voice =
        std::make_unique<voice::VoiceRuntime>(*m_storage, *m_sync, m_network, voiceConfig, m_rooms.get(),
                                              [this](const QString& event, const QVariantMap& properties) {
                                                  m_analytics->capture(event, properties);
                                              });

    makeAccountDoor();

    connect(m_sync.get(), &Sync::notificationRequested, this, &ClientRoot::notificationRequested);
    connect(m_storage.get(), &Storage::socketStatusChanged, this,
            [this] { m_status->setConnectionStatus(m_storage->socketStatus()); });
    connect(m_storage.get(), &Storage::sessionsChanged, this,
            [this] { m_status->setSessionCount(int(m_storage->state().sessions.size())); });
}

// The bridge reads the engine, which goes before the channel and the store it writes to.
ClientRoot::~ClientRoot() {
    if (m_sync)
        removeTaskLinker(*m_sync);
    m_siriBridge.reset();
    m_agents.reset();
    m_voice.reset();
    m_rooms.reset();
    m_sync.reset();
    m_socket.reset();
}

void ClientRoot::setWindowCondition(const WindowCondition& window) {
    if (!m_sync || !m_rooms)
        return; // signed out: the services have ended
    m_sync->setPresence(appPresenceOf(window));
    m_rooms->setActive(appPresenceOf(window).appState == u"active");
    // Shown or hidden (a minimised window counts as hidden), the snapshot is brought up to date.
    const bool shown = window.visible && !window.minimised;
    if (m_siriBridge && m_windowShown && *m_windowShown != shown)
        m_siriBridge->trigger();
    m_windowShown = shown;
}

void ClientRoot::startSiriBridge(SiriWriter write) {
    if (m_siriBridge || !m_sync)
        return;
    m_siriWriter = write;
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
    if (m_startup)
        co_return;
    monkeyPatchConsoleForRemoteLoggingForFasterAiAutoDebuggingOnlyInLocalBuilds();
    frame::StartupSteps steps;
    steps.readCredentials = m_readCredentials ? m_readCredentials : CredentialsReader([this] {
        return m_tokens->getCredentials(TokenStorage::Wait::AsLongAsItTakes);
    });
    steps.restore = [this](AuthCredentials credentials) -> QCoro::Task<> {
        try {
            if (!m_sync)
                throw std::runtime_error("signed out");
            co_await m_sync->restore(credentials);
        } catch (const std::exception& failure) {
            m_log->log(QStringLiteral("start: the stored account could not be restored: ") +
                       QString::fromUtf8(failure.what()));
            throw;
        }
    };
    steps.voiceKey = qEnvironmentVariable("TANDRY_VOICE_KEY").trimmed();
    steps.setVoiceKey = [this](const QString& key) {
        m_voiceKey = key;
        m_voice->setApiKey(key);
    };
    m_startup = std::make_unique<frame::StartupSequencer>(std::move(steps), m_watchdog);
    connect(m_startup.get(), &frame::StartupSequencer::stateChanged, this, &ClientRoot::followStartup);
    m_startup->start();
    co_return;
}

void ClientRoot::followStartup() {
    if (!m_startup->running())
        m_accountRefusal.clear(); // nothing holds a new account back any more
    if (m_startup->decided()) {
        bool signedIn = m_startup->signedIn() || m_signedIn;
        // Nothing stored, or nothing usable: the credentials stay where they are for the next start.
        if (!signedIn)
            m_status->setConnectionStatus(QStringLiteral("signed out"));
        if (m_signingOut || !m_sync)
            signedIn = false;
        if (signedIn && !m_signedIn && m_sync->isStarted())
            m_analytics->identify(m_sync->anonID());
        m_signedIn = signedIn;
    }
    emit accountChanged();
}

QObject* ClientRoot::voiceObject() const {
    return m_voice.get();
}

QObject* ClientRoot::roomsObject() const {
    return m_rooms.get();
}

QObject* ClientRoot::agentsObject() const {
    return m_agents.get();
}

QObject* ClientRoot::syncObject() const {
    return m_sync.get();
}

QObject* ClientRoot::storageObject() const {
    return m_storage.get();
}

QObject* ClientRoot::apiSocketObject() const {
    return m_socket.get();
}

QObject* ClientRoot::logObject() const {
    return m_logFeed.get();
}

QString ClientRoot::serverUrl() const {
    return m_server->getServerUrl();
}

QString ClientRoot::customServer() const {
    if (!m_server->isUsingCustomServer())
        return {};
    const QUrl url(m_server->getServerUrl());
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

QVariant ClientRoot::retrieveTempText(const QString& id) {
    const auto text = m_persistence->retrieveTempText(id);
    return text ? QVariant(*text) : QVariant();
}

void ClientRoot::createAccount() {
    if (m_creatingAccount || m_signedIn || m_signingOut || !m_sync)
        return;
    if (starting() || m_sync->isStarted()) {
        m_accountRefusal = tr("Tandry is still starting. Try again in a moment.");
        emit accountChanged();
        return;
    }
    m_accountRefusal.clear();
    m_creatingAccount = true;
    emit accountChanged();
    runCreateAccount();
}

QCoro::Task<> ClientRoot::runCreateAccount() {
    QPointer<ClientRoot> guard(this);
    try {
        // Drawn into wiped memory; it leaves it only as the stored credential's text.
        SecureBytes secret = randomSecret(32);
        const QString credential = encodeBase64(secret.view(), Base64Variant::Url);
        const auto token = co_await authGetToken(&m_network, m_server->getServerUrl(), std::move(secret));
        if (!guard || !m_sync)
            co_return;
        if (token) {
            const AuthCredentials credentials{*token, credential};
            const bool stored = co_await m_tokens->setCredentials(credentials);
            if (!guard || !m_sync)
                co_return;
            if (stored) {
                co_await m_sync->create(credentials);
                if (!guard || !m_sync)
                    co_return;
                // The screens sign in only with an engine behind them, running for this account.
                if (!m_sync->encryption() || m_sync->getAuthToken() != credentials.token)
                    throw std::runtime_error("the sync engine did not start for the new account");
                m_signedIn = true;
                m_analytics->identify(m_sync->anonID());
                m_analytics->capture(QStringLiteral("account_created"));
            }
        }
    } catch (const std::exception& failure) {
        // Creation failures are silent on screen; the log keeps the reason.
        if (guard)
            m_log->log(QStringLiteral("account creation failed: ") + QString::fromUtf8(failure.what()));
    }
    if (!guard)
        co_return;
    m_creatingAccount = false;
    emit accountChanged();
}

} // namespace tandry::shell
