#include "sync/sync.h"

#include "connection/api_socket.h"
#include "connection/auth.h"
#include "connection/feed_client.h"
#include "connection/friends_client.h"
#include "connection/http.h"
#include "connection/log.h"
#include "connection/rest_client.h"
#include "connection/tandry_error.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "store/persistence.h"
#include "store/session_helpers.h"
#include "store/storage.h"
#include "sync/message_sender.h"
#include "sync/open_session_refresher.h"
#include "sync/operations.h"
#include "sync/timing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUuid>
#include <stdexcept>

namespace tandry {

namespace {

constexpr int kActivityDelayMs = 2000;
constexpr int kSettingsRereadDelayMs = 1000;
constexpr int kSettingsWriteAttempts = 5;
constexpr int kFeedPageSize = 100;
constexpr int kFeedMaxItems = 500;
const QString kInvalidFeed = QStringLiteral("Invalid feed response format");

// The sealing of remote calls, looked up in the account's encryption root.
class EncryptionKeys final : public RemoteCallKeys {
public:
    explicit EncryptionKeys(Encryption* encryption)
        : m_encryption(encryption) {}

    std::optional<RawSealer> sessionSealer(const QString& sessionId) override {
        const auto session = m_encryption->getSessionEncryption(sessionId);
        if (!session)
            return std::nullopt;
        return RawSealer{[session](const QJsonValue& value) { return session->encryptRaw(value); },
                         [session](const QString& text) {
                             return session->decryptRaw(text);
                         }};
    }
    std::optional<RawSealer> machineSealer(const QString& machineId) override {
        const auto machine = m_encryption->getMachineEncryption(machineId);
        if (!machine)
            return std::nullopt;
        return RawSealer{[machine](const QJsonValue& value) { return machine->encryptRaw(value); },
                         [machine](const QString& text) {
                             return machine->decryptRaw(text);
                         }};
    }

private:
    Encryption* m_encryption;
};

std::optional<QString> optionalText(const QJsonValue& value) {
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QHash<QString, std::optional<QByteArray>> openDataKeys(const Encryption& encryption,
                                                       const QJsonArray& records, const QString& idKey,
                                                       QSet<QString>& skipped) {
    QHash<QString, std::optional<QByteArray>> keys;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        const QString id = record.value(idKey).toString();
        if (id.isEmpty())
            continue;
        const QJsonValue wrapped = record.value(QString::fromUtf8("dataEncryptionKey"));
        if (!wrapped.isString()) {
            keys.insert(id, std::nullopt);
            continue;
        }
        const auto key = encryption.decryptEncryptionKey(wrapped.toString());
        if (!key || key->size() != 32) {
            skipped.insert(id);
            continue;
        }
        keys.insert(id, *key);
    }
    return keys;
}

} // namespace

Sync::Sync(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_scheduler(m_deps.scheduler) {
    if (m_deps.persistence)
        m_pendingSettings = m_deps.persistence->loadPendingSettings();
    const Backoff retry = backoffOn(&*m_scheduler, m_deps.random, lifetime());
    m_sessionsSync = std::make_unique<InvalidateSync>([this] { return fetchSessions(); }, retry);
    m_settingsSync = std::make_unique<InvalidateSync>([this] { return syncSettings(); }, retry);
    m_profileSync = std::make_unique<InvalidateSync>([this] { return fetchProfile(); }, retry);
    m_machinesSync = std::make_unique<InvalidateSync>([this] { return fetchMachines(); }, retry);
    m_friendsSync = std::make_unique<InvalidateSync>([this] { return fetchFriends(); }, retry);
    m_feedSync = std::make_unique<InvalidateSync>([this] { return fetchFeed(); }, retry);
    m_artifactsSync = std::make_unique<InvalidateSync>([this] { return fetchArtifactsList(); }, retry);
    m_todosSync = std::make_unique<InvalidateSync>([this] { return refreshTodos(); }, retry);
    if (!m_deps.network)
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
    m_calls = std::make_unique<QObject>();
    m_rest = std::make_unique<RestClient>(
        RestClient::Dependencies{m_deps.network ? m_deps.network : m_ownNetwork.get(),
                                 [url = m_deps.serverUrl] { return url; }, m_deps.log, retry, true, m_calls.get()});
    m_runnerRest = std::make_unique<RestClient>(
        RestClient::Dependencies{m_deps.network ? m_deps.network : m_ownNetwork.get(),
                                 [url = m_deps.serverUrl] { return url; }, m_deps.log, retry, false,
                                 m_calls.get()});
    m_activity = std::make_unique<ActivityUpdateAccumulator>(
        [this](const ActivityUpdateAccumulator::Batch& batch) { flushActivityUpdates(batch); },
        kActivityDelayMs, &*m_scheduler);
    RemoteShell shell;
    // Answers that arrive after this object is gone are dropped with the work that asked for them.
    shell.bash = [this](QString sessionId, QString command, QString cwd,
                        int timeoutMs) -> QCoro::Task<ShellResult> {
        const BashRequest request{command, cwd, timeoutMs};
        co_return co_await sessionBash(*this, sessionId, request); // parks once the engine is gone
    };
    shell.ripgrep = [this](QString sessionId, QStringList args) -> QCoro::Task<RipgrepResult> {
        co_return co_await sessionRipgrep(*this, sessionId, args, QString()); // parks once the engine is gone
    };
    m_openSession = std::make_unique<OpenSessionRefresher>(*this);
    m_sender = std::make_unique<MessageSender>(
        *this, MessageSender::Hooks{[this] {
                                        return m_deps.makeLocalId ? m_deps.makeLocalId()
                                                                  : QUuid::createUuid()
                                                                        .toString(QUuid::WithoutBraces)
                                                                        .toLower();
                                    },
                                    [this] { return now(); }, [this](const QString& line) { log(line); }});
    m_gitStatus = std::make_unique<GitStatusSync>(
        *m_deps.storage, std::move(shell), [this] { return now(); }, retry, &*m_scheduler);
}

Sync::~Sync() {
    m_life.end();
    // Calls still out would hold their connections until their time-outs; their coroutines park on the guard.
    m_calls.reset();
    for (const auto& unsubscribe : m_unsubscribe)
        unsubscribe();
}

QCoro::Task<> Sync::create(AuthCredentials credentials) {
    co_await start(std::move(credentials), true);
}

QCoro::Task<> Sync::restore(AuthCredentials credentials) {
    co_await start(std::move(credentials), false);
}

QCoro::Task<> Sync::start(AuthCredentials credentials, bool waitForAccount) {
    if (m_started)
        co_return;
    m_started = true; // a failed start is not tried again on this page
    auto decoded = decodeBase64(credentials.secret, Base64Variant::Url);
    SecureBytes secret = decoded ? SecureBytes::takeOver(*decoded) : SecureBytes();
    const int length = int(secret.size());
    if (length != 32)
        throw std::runtime_error(
            QString::fromUtf8("Invalid secret key length: %1, expected 32").arg(length).toStdString());
    auto encryption = Encryption::create(secret.view());
    secret.wipe(); // the encryption root keeps its own keys
    if (!encryption)
        throw std::runtime_error("Invalid secret key length: 32, expected 32");
    const QString serverID = parseToken(credentials.token);

    m_encryption = std::move(encryption);
    m_credentials = credentials;
    m_serverID = serverID;
    log(QString::fromUtf8("🔄 Sync starting"));

    ApiSocket& channel = *m_deps.socket;
    m_unsubscribe.push_back(channel.onStatusChange(
        [this](SocketStatus status) { m_deps.storage->setSocketStatus(socketStatusName(status)); }));
    m_unsubscribe.push_back(
        channel.onMessage(QString::fromUtf8("update"), [this](const QJsonValue& v) { handleUpdate(v); }));
    m_unsubscribe.push_back(channel.onMessage(QString::fromUtf8("ephemeral"),
                                              [this](const QJsonValue& v) { handleEphemeralUpdate(v); }));
    m_unsubscribe.push_back(channel.onReconnected([this] { onChannelConnected(); }));
    channel.initialize(ApiSocketConfig{m_deps.serverUrl, credentials.token},
                       std::make_shared<EncryptionKeys>(m_encryption.get()));
    m_deps.storage->setSocketStatus(socketStatusName(channel.status()));

    m_sessionsSync->invalidate();
    m_settingsSync->invalidate();
    m_profileSync->invalidate();
    m_machinesSync->invalidate();
    m_friendsSync->invalidate();
    m_artifactsSync->invalidate();
    m_feedSync->invalidate();
    m_todosSync->invalidate();

    // The data-ready rule: sessions and machines have both been loaded once.
    [](Sync* self, LifeGuard::Token life) -> QCoro::Task<> {
        co_await self->m_sessionsSync->awaitQueue();
        co_await stayAlive(life);
        co_await self->m_machinesSync->awaitQueue();
        co_await stayAlive(life);
        self->m_deps.storage->applyReady();
    }(this, lifetime());

    if (waitForAccount) {
        const auto life = lifetime();
        co_await m_settingsSync->awaitQueue();
        co_await stayAlive(life);
        co_await m_profileSync->awaitQueue();
        co_await stayAlive(life);
    }
}

std::optional<QString> Sync::getAuthToken() const {
    return m_credentials ? std::optional<QString>(m_credentials->token) : std::nullopt;
}

QString Sync::anonID() const {
    return m_encryption ? m_encryption->anonID() : QString();
}

qint64 Sync::now() const {
    return m_deps.now ? m_deps.now() : QDateTime::currentMSecsSinceEpoch();
}

void Sync::log(const QString& line) const {
    if (m_deps.log)
        m_deps.log->log(line);
}

// A failed request parks too once the engine is gone: its failure would resume a retry wait on the engine's
// timers.
QCoro::Task<HttpResponse> Sync::get(QString path) {
    const auto life = lifetime();
    co_return co_await whileAlive(life, m_deps.socket->request(path, ApiSocket::RequestOptions()));
}

QCoro::Task<HttpResponse> Sync::send(QByteArray method, QString path, QJsonObject body) {
    ApiSocket::RequestOptions options;
    options.method = method;
    options.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    options.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const auto life = lifetime();
    co_return co_await whileAlive(life, m_deps.socket->request(path, options));
}

// ---- runners ----

InvalidateSync& Sync::messagesSync(const QString& sessionId) {
    auto& runner = m_messagesSync[sessionId];
    if (!runner) {
        runner = std::make_shared<InvalidateSync>([this, sessionId] { return fetchMessages(sessionId); },
                                                  backoffOn(&*m_scheduler, m_deps.random, lifetime()));
    }
    return *runner;
}

void Sync::resyncSessionMessages(const QString& sessionId) {
    messagesSync(sessionId).invalidate();
}

void Sync::onSessionVisible(const QString& sessionId) {
    resyncSessionMessages(sessionId);
    m_gitStatus->getSync(sessionId).invalidate();
}

void Sync::setOpenSession(const QString& sessionId) {
    m_openSession->setOpenSession(sessionId);
}

QCoro::Task<> Sync::awaitMessages(QString sessionId) {
    const auto runner = m_messagesSync.value(sessionId);
    if (runner)
        co_await whileAlive(lifetime(), runner->awaitQueue());
}

QCoro::Task<> Sync::awaitIdle() {
    // Finished work can start more (an update re-reads a session, a fetch invalidates git), so look twice.
    const auto life = lifetime();
    for (int round = 0; round < 2; ++round) {
        co_await whileAlive(life, awaitUpdates());
        for (InvalidateSync* runner :
             {m_sessionsSync.get(), m_settingsSync.get(), m_profileSync.get(), m_machinesSync.get(),
              m_friendsSync.get(), m_feedSync.get(), m_artifactsSync.get(), m_todosSync.get()})
            co_await whileAlive(life, runner->awaitQueue());
        const auto messageRunners = m_messagesSync.values();
        for (const auto& runner : messageRunners)
            co_await whileAlive(life, runner->awaitQueue());
        co_await whileAlive(life, m_gitStatus->awaitIdle());
    }
}

void Sync::setAppState(const QString& state) {
    const bool becameActive = state == u"active" && m_appState != u"active";
    m_appState = state;
    if (state != u"active") {
        log(QString::fromUtf8("📱 App state changed to: ") + state);
        m_openSession->reschedule();
        return;
    }
    if (!becameActive)
        return;
    m_profileSync->invalidate();
    m_machinesSync->invalidate();
    m_sessionsSync->invalidate();
    for (const auto& runner : std::as_const(m_messagesSync))
        runner->invalidate();
    m_artifactsSync->invalidate();
    m_friendsSync->invalidate();
    m_feedSync->invalidate();
    m_todosSync->invalidate();
    m_openSession->reschedule();
}

void Sync::setPresence(const AppPresence& presence) {
    setLooking(presence.looking);
    if (presence.appState != m_appState)
        setAppState(presence.appState);
}

void Sync::onChannelConnected() {
    m_sessionsSync->invalidate();
    m_machinesSync->invalidate();
    m_artifactsSync->invalidate();
    m_friendsSync->invalidate();
    m_feedSync->invalidate();
    if (const auto& items = m_deps.storage->state().sessionsData) {
        for (const auto& item : *items) {
            if (item.sessionId.isEmpty())
                continue;
            if (const auto runner = m_messagesSync.value(item.sessionId))
                runner->invalidate();
            m_gitStatus->invalidate(item.sessionId);
        }
    }
}

QCoro::Task<> Sync::refreshProfile() {
    co_await whileAlive(lifetime(), m_profileSync->invalidateAndAwait());
}

QCoro::Task<> Sync::refreshSessions() {
    co_await whileAlive(lifetime(), m_sessionsSync->invalidateAndAwait());
}

QCoro::Task<> Sync::refreshMachines() {
    co_await fetchMachines();
}

// ---- fetches ----

std::optional<Session> Sync::sessionFromRecord(const QJsonObject& record) const {
    const QString id = record.value(QString::fromUtf8("id")).toString();
    const auto encryptor = m_encryption->getSessionEncryption(id);
    if (!encryptor)
        return std::nullopt;
    Session session;
    session.record = record;
    const auto metadataText = optionalText(record.value(QString::fromUtf8("metadata")));
    if (metadataText) {
        const auto metadata = encryptor->decryptMetadata(
            qint64(record.value(QString::fromUtf8("metadataVersion")).toDouble()), *metadataText);
        if (metadata && metadata->isObject())
            session.metadata = metadata->toObject();
    }
    session.agentState =
        encryptor
            ->decryptAgentState(qint64(record.value(QString::fromUtf8("agentStateVersion")).toDouble()),
                                optionalText(record.value(QString::fromUtf8("agentState"))))
            .toObject();
    session.record.remove(QString::fromUtf8("metadata"));
    session.record.remove(QString::fromUtf8("agentState"));
    session.record.remove(QString::fromUtf8("dataEncryptionKey"));
    session.thinking = false;
    session.thinkingAt = 0;
    const QJsonValue lastMessage = record.value(QString::fromUtf8("lastMessage"));
    if (lastMessage.isObject())
        session.lastMessageAt = lastMessage.toObject().value(QString::fromUtf8("createdAt")).toDouble();
    return session;
}

QCoro::Task<> Sync::fetchSessions() {
    if (!m_credentials)
        co_return;
    const HttpResponse response = co_await get(QString::fromUtf8("/v1/sessions"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch sessions: " + std::to_string(response.status));
    const QJsonArray records = response.json().value_or(QJsonValue()).toObject().value("sessions").toArray();
    QSet<QString> skipped;
    m_encryption->initializeSessions(openDataKeys(*m_encryption, records, QString::fromUtf8("id"), skipped));
    std::vector<Session> sessions;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        if (skipped.contains(record.value("id").toString()))
            continue;
        if (auto session = sessionFromRecord(record))
            sessions.push_back(std::move(*session));
    }
    applySessions(sessions);
    log(QString::fromUtf8("📥 fetchSessions completed - processed %1 sessions").arg(sessions.size()));
    if (!skipped.isEmpty())
        log(QString::fromUtf8("🔑 Skipped %1 sessions whose key did not open").arg(skipped.size()));
}

QCoro::Task<> Sync::fetchMachines() {
    if (!m_credentials)
        co_return;
    const HttpResponse response = co_await get(QString::fromUtf8("/v1/machines"));
    if (!response.ok())
        co_return;
    const QJsonArray records = response.json().value_or(QJsonValue()).toArray();
    QSet<QString> skipped;
    m_encryption->initializeMachines(openDataKeys(*m_encryption, records, QString::fromUtf8("id"), skipped));
    QList<QJsonObject> machines;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        const QString id = record.value("id").toString();
        const auto encryptor = skipped.contains(id) ? nullptr : m_encryption->getMachineEncryption(id);
        if (!encryptor)
            continue;
        QJsonObject machine{{"id", id},
                            {"seq", record.value("seq")},
                            {"createdAt", record.value("createdAt")},
                            {"updatedAt", record.value("updatedAt")},
                            {"active", record.value("active")},
                            {"activeAt", record.value("activeAt")},
                            {"metadataVersion", record.value("metadataVersion")},
                            {"daemonStateVersion", record.value("daemonStateVersion").toDouble(0)}};
        QJsonValue metadata = QJsonValue::Null;
        if (const auto text = optionalText(record.value("metadata"))) {
            const auto opened =
                encryptor->decryptMetadata(qint64(record.value("metadataVersion").toDouble()), *text);
            if (opened)
                metadata = *opened;
        }
        machine.insert("metadata", metadata);
        machine.insert("daemonState",
                       encryptor->decryptDaemonState(qint64(record.value("daemonStateVersion").toDouble()),
                                                     optionalText(record.value("daemonState"))));
        machines.append(machine);
    }
    m_deps.storage->applyMachines(machines, true);
}

Settings Sync::openSettings(const QJsonValue& sealed) const {
    if (!sealed.isString())
        return settingsDefaults();
    const auto opened = m_encryption->decryptRaw(sealed.toString());
    return opened ? settingsParse(*opened) : settingsDefaults();
}

QCoro::Task<> Sync::syncSettings() {
    if (!m_credentials)
        co_return;
    bool conflicted = false;
    const quint64 changesAtStart = m_settingsChanges;
    if (!m_pendingSettings.isEmpty()) {
        const StoreState& state = m_deps.storage->state();
        Settings base = state.settings;
        double version = state.settingsVersion.value_or(0);
        for (int attempt = 1;; ++attempt) {
            const Settings merged = tandry::applySettings(base, m_pendingSettings);
            const QJsonObject request{{"settings", m_encryption->encryptRaw(merged.fields)},
                                      {"expectedVersion", version}};
            const HttpResponse response =
                co_await send("POST", QString::fromUtf8("/v1/account/settings"), request);
            const QJsonObject answer = response.json().value_or(QJsonValue()).toObject();
            if (answer.value("success").toBool())
                break;
            const QString error = answer.value("error").toString();
            if (error != u"version-mismatch")
                throw std::runtime_error(("Failed to sync settings: " + error).toStdString());
            // Someone else wrote first: their copy at their version is what the change is laid over next
            // (the store keeps a newer version of its own, so it cannot be the base).
            base = openSettings(answer.value("currentSettings"));
            version = answer.value("currentVersion").toDouble();
            m_deps.storage->applySettings(base, version);
            m_deps.storage->applySettingsLocal(m_pendingSettings);
            if (attempt == kSettingsWriteAttempts) {
                // The change stays pending (and saved) for the next settings run; the loop must end so the
                // start-up that waits on it does.
                conflicted = true;
                log(QString::fromUtf8("⚙️ Settings keep changing elsewhere; the local change waits for the "
                                      "next sync"));
                break;
            }
            log(QString::fromUtf8("⚙️ Settings changed elsewhere; writing the local change again"));
            co_await waitOn(&*m_scheduler, kSettingsRereadDelayMs, lifetime());
        }
    }
    const HttpResponse response = co_await get(QString::fromUtf8("/v1/account/settings"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch settings: " + std::to_string(response.status));
    const QJsonObject body = response.json().value_or(QJsonValue()).toObject();
    m_deps.storage->applySettings(openSettings(body.value("settings")),
                                  body.value("settingsVersion").toDouble());
    // The user still sees their change: one the server refused, or one made after this run wrote (the run it
    // owes writes that one).
    if (conflicted || m_settingsChanges != changesAtStart)
        m_deps.storage->applySettingsLocal(m_pendingSettings);
}

void Sync::applySettings(const QJsonObject& delta) {
    m_deps.storage->applySettingsLocal(delta);
    ++m_settingsChanges;
    for (auto it = delta.begin(); it != delta.end(); ++it)
        m_pendingSettings.insert(it.key(), it.value());
    if (m_deps.persistence)
        m_deps.persistence->savePendingSettings(m_pendingSettings);
    m_settingsSync->invalidate();
}

QCoro::Task<> Sync::fetchProfile() {
    if (!m_credentials)
        co_return;
    const HttpResponse response = co_await get(QString::fromUtf8("/v1/account/profile"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch profile: " + std::to_string(response.status));
    m_deps.storage->applyProfile(profileParse(response.json().value_or(QJsonValue())));
}

QCoro::Task<> Sync::fetchFriends() {
    if (!m_credentials)
        co_return;
    // A list that fails its schema comes back empty; a failed request goes to the runner, which retries it.
    const QJsonArray answer = co_await whileAlive(lifetime(), getFriendsList(*m_runnerRest, *m_credentials));
    QList<QJsonObject> friends;
    for (const auto& value : answer)
        friends.append(value.toObject());
    m_deps.storage->applyFriends(friends);
}

QCoro::Task<> Sync::fetchFeed() {
    if (!m_credentials)
        co_return;
    QSet<QString> known;
    for (const auto& item : m_deps.storage->state().feedItems)
        known.insert(item.value("id").toString());
    // Pages read forward in time from the newest item held (from the start when none is), each after the
    // last item of the one before.
    std::optional<QString> after = m_deps.storage->state().feedHead;
    QList<QJsonObject> collected;
    for (;;) {
        FeedPage page;
        // Named first: gcc 12 destroys twice a braced temporary written inside a co_await expression.
        const FeedOptions options{kFeedPageSize, std::nullopt, after};
        try {
            page = co_await whileAlive(lifetime(), tandry::fetchFeed(*m_runnerRest, *m_credentials, options));
        } catch (const ConnectionError& error) {
            if (error.message() != kInvalidFeed)
                throw; // the request failed: the runner tries again
            log(QString::fromUtf8("📰 ") + error.message());
            co_return; // asking again cannot help
        }
        bool seenKnown = false;
        for (const auto& value : std::as_const(page.items)) {
            const QJsonObject item = value.toObject();
            seenKnown = seenKnown || known.contains(item.value("id").toString());
            collected.append(item);
        }
        if (page.items.isEmpty() || seenKnown || !page.hasMore || collected.size() >= kFeedMaxItems)
            break;
        after = page.items.last().toObject().value("cursor").toString();
    }
    QStringList userIds;
    for (const auto& item : std::as_const(collected)) {
        const QString kind = item.value("body").toObject().value("kind").toString();
        if (kind == u"friend_request" || kind == u"friend_accepted")
            userIds.append(item.value("body").toObject().value("uid").toString());
    }
    co_await assumeUsers(userIds);
    QList<QJsonObject> kept;
    const auto& users = m_deps.storage->state().users;
    for (const auto& item : std::as_const(collected)) {
        const QJsonObject body = item.value("body").toObject();
        const QString kind = body.value("kind").toString();
        if ((kind == u"friend_request" || kind == u"friend_accepted") &&
            !users.value(body.value("uid").toString()).isObject())
            continue;
        kept.append(item);
    }
    m_deps.storage->applyFeedItems(kept);
}

QCoro::Task<> Sync::assumeUsers(QStringList userIds) {
    if (!m_credentials || userIds.isEmpty())
        co_return;
    const AuthCredentials credentials = *m_credentials;
    QHash<QString, QJsonValue> found;
    for (const QString& id : userIds) {
        if (id.isEmpty() || m_deps.storage->state().users.contains(id) || found.contains(id))
            continue;
        QJsonValue profile = QJsonValue::Null;
        try {
            const auto user = co_await whileAlive(lifetime(), getUserProfile(*m_rest, credentials, id));
            if (user)
                profile = *user;
        } catch (const std::exception&) {
        }
        found.insert(id, profile);
    }
    if (!found.isEmpty())
        m_deps.storage->applyUsers(found);
}

QCoro::Task<> Sync::fetchMessages(QString sessionId) {
    const auto encryptor = m_encryption ? m_encryption->getSessionEncryption(sessionId) : nullptr;
    if (!encryptor)
        co_return;
    const HttpResponse response = co_await get(QString::fromUtf8("/v1/sessions/") + pathSegment(sessionId) +
                                               QString::fromUtf8("/messages"));
    if (response.status == 404) {
        // The server no longer has the session: asking again cannot help.
        log(QString::fromUtf8("🗑️ A session's messages are gone from the server; removing it"));
        removeSessionLocally(sessionId);
        co_return;
    }
    if (!m_encryption->getSessionEncryption(sessionId))
        co_return; // deleted while the answer was on its way: its messages must not come back
    const QJsonValue list = response.json().value_or(QJsonValue()).toObject().value("messages");
    if (!list.isArray())
        throw std::runtime_error("Failed to fetch messages: " + std::to_string(response.status));
    const QJsonArray records = list.toArray();
    auto& received = m_received[sessionId];
    QList<QJsonValue> fresh;
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const QJsonValue record = records.at(i);
        if (!received.contains(record.toObject().value("id").toString()))
            fresh.append(record);
    }
    const SessionMessages* shown = m_deps.storage->sessionMessages(sessionId);
    if (fresh.isEmpty() && shown && shown->isLoaded)
        co_return; // nothing new for a list already shown
    std::vector<NormalizedMessage> normalized;
    int unreadable = 0;
    for (auto& message : encryptor->openMessages(fresh)) {
        if (!message || !message->readable) {
            ++unreadable; // kept out of the received set: the next run tries it again
            continue;
        }
        received.insert(message->id);
        m_sender->markDelivered(sessionId, message->localId);
        if (message->message)
            normalized.push_back(std::move(*message->message));
    }
    if (unreadable)
        log(QString::fromUtf8("🔐 %1 messages of a session did not decrypt").arg(unreadable));
    // Applied even when nothing is new: a new or empty session's list counts as loaded.
    applyMessages(sessionId, normalized);
}

// ---- store writes ----

void Sync::applyMessages(const QString& sessionId, const std::vector<NormalizedMessage>& messages) {
    const NormalizedMessage* newest = nullptr;
    for (const auto& message : messages) {
        if (message.role() == NormalizedMessage::Role::User && message.meta &&
            (!newest || message.createdAt > newest->createdAt))
            newest = &message;
    }
    if (newest)
        m_deps.storage->applySessionModesFromMessage(sessionId, newest->meta->toObject(), newest->createdAt);
    m_deps.storage->applyMessages(sessionId, messages);
}

void Sync::applySessions(const std::vector<Session>& sessions) {
    m_deps.storage->applySessions(sessions);
}

void Sync::removeSessionLocally(const QString& sessionId) {
    m_deps.storage->deleteSession(sessionId);
    if (m_encryption)
        m_encryption->removeSessionEncryption(sessionId);
    m_deps.storage->projectManager().removeSession(sessionId);
    m_gitStatus->clearForSession(sessionId);
}

// ---- sending ----

QCoro::Task<> Sync::sendMessage(QString sessionId, QString text, QString displayText,
                                QList<OutgoingAttachment> images, QList<OutgoingAttachment> files) {
    co_await m_sender->send(std::move(sessionId), std::move(text), std::move(displayText), std::move(images),
                            std::move(files));
}

bool Sync::isPendingDelivery(const QString& localId) const {
    return m_sender->isPending(localId);
}

bool Sync::isFailedDelivery(const QString& localId) const {
    return m_sender->isFailed(localId);
}

} // namespace tandry
