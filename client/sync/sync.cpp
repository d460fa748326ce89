/*
 * Owns the parts of the sync engine and forwards public calls to them. Construction only wires
 * them together; start() sets up encryption, subscribes to the socket and invalidates the runners,
 * whose fetches bring in the account's data. Later invalidations come from reconnects, from the
 * app becoming active and from callers. Several waits are tied to a lifetime token that the
 * destructor ends first, so they unwind instead of touching a destroyed engine.
 */
#include "sync/sync.h"

#include "connection/api_socket.h"
#include "connection/auth.h"
#include "connection/log.h"
#include "connection/rest_client.h"
#include "encryption/encoding.h"
#include "encryption/encryption.h"
#include "store/storage.h"
#include "sync/artifact_sync.h"
#include "sync/message_sender.h"
#include "sync/open_session_refresher.h"
#include "sync/operations.h"
#include "sync/resource_fetchers.h"
#include "sync/settings_writer.h"
#include "sync/task_sync.h"
#include "sync/task_writer.h"
#include "sync/timing.h"
#include "sync/update_applier.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QUuid>
#include <stdexcept>

namespace tandry {

Sync::Sync(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_scheduler(m_deps.scheduler) {
    const Backoff retry = backoffOn(&*m_scheduler, m_deps.random, lifetime());
    // The runners' lambdas look up m_fetchers, m_settings and the other parts through `this` when
    // they run, so they can be made before those parts exist. No runner may be invalidated until
    // the constructor has made them.
    m_sessionsSync = std::make_unique<InvalidateSync>([this] { return m_fetchers->fetchSessions(); }, retry);
    m_settingsSync = std::make_unique<InvalidateSync>([this] { return m_settings->sync(); }, retry);
    m_profileSync = std::make_unique<InvalidateSync>([this] { return m_fetchers->fetchProfile(); }, retry);
    m_machinesSync = std::make_unique<InvalidateSync>([this] { return m_fetchers->fetchMachines(); }, retry);
    m_friendsSync = std::make_unique<InvalidateSync>([this] { return m_fetchers->fetchFriends(); }, retry);
    m_feedSync = std::make_unique<InvalidateSync>([this] { return m_fetchers->fetchFeed(); }, retry);
    m_artifactsSync = std::make_unique<InvalidateSync>([this] { return m_artifacts->fetchList(); }, retry);
    m_todosSync = std::make_unique<InvalidateSync>([this] { return m_tasks->refresh(); }, retry);
    // Must come before the REST clients, which take a raw pointer to whichever manager is used.
    if (!m_deps.network)
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
    // Both REST clients are given this object, and the destructor deletes it to end the calls
    // still out.
    m_calls = std::make_unique<QObject>();
    m_rest = std::make_unique<RestClient>(RestClient::Dependencies{
        m_deps.network ? m_deps.network : m_ownNetwork.get(), [url = m_deps.serverUrl] { return url; },
        m_deps.log, retry, true, m_calls.get()});
    m_runnerRest = std::make_unique<RestClient>(RestClient::Dependencies{
        m_deps.network ? m_deps.network : m_ownNetwork.get(), [url = m_deps.serverUrl] { return url; },
        m_deps.log, retry, false, m_calls.get()});
    RemoteShell shell;
    // Answers that arrive after this object is gone are dropped with the work that asked for them.
    shell.bash = [this](QString sessionId, QString command, QString cwd,
                        int timeoutMs) -> QCoro::Task<ShellResult> {
        const BashRequest request{command, cwd, timeoutMs};
        co_return co_await sessionBash(*this, sessionId, request); // unwinds once the engine is gone
    };
    shell.ripgrep = [this](QString sessionId, QStringList args) -> QCoro::Task<RipgrepResult> {
        co_return co_await sessionRipgrep(*this, sessionId, args,
                                          QString()); // unwinds once the engine is gone
    };
    // The parts, each with one job; they reach one another only through this facade.
    const SyncServices services{m_rest.get(), m_runnerRest.get(), [this](const QString& line) { log(line); },
                                [this] {
                                    return now();
                                }};
    MessageSender::Hooks senderHooks{
        [this] {
            return m_deps.makeLocalId ? m_deps.makeLocalId()
                                      : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        },
        services.now, services.log};
    // The order matters: the fetchers take a reference to the sender, and the update applier takes
    // references to five of these parts, so each must exist before it is dereferenced.
    m_openSession = std::make_unique<OpenSessionRefresher>(*this);
    m_sender = std::make_unique<MessageSender>(*this, m_deps.outbox, std::move(senderHooks));
    m_fetchers = std::make_unique<ResourceFetchers>(*this, services, *m_sender);
    m_settings = std::make_unique<SettingsWriter>(*this, m_deps.persistence, services.log);
    m_artifacts = std::make_unique<ArtifactSync>(*this, services);
    m_tasks = std::make_unique<TaskSync>(*this, services);
    m_taskWriter = std::make_unique<TaskWriter>(*this, m_deps.taskOutbox, services, retry);
    m_updates = std::make_unique<UpdateApplier>(
        *this, UpdateApplier::Parts{*m_fetchers, *m_sender, *m_artifacts, *m_tasks, *m_openSession},
        services.log);
    m_gitStatus = std::make_unique<GitStatusSync>(
        *m_deps.storage, std::move(shell), [this] { return now(); }, retry, &*m_scheduler);
}

Sync::~Sync() {
    // Must come before the calls are dropped, so that coroutines woken by that find the token
    // already ended.
    m_life.end();
    // Calls still out would hold their connections until their time-outs; their coroutines unwind at the
    // guard.
    m_calls.reset();
    // The subscribed callbacks capture `this`, so none may stay registered with the socket after
    // this object is gone.
    for (const auto& unsubscribe : m_unsubscribe)
        unsubscribe();
}

// Returns once the settings and profile runners have gone idle, whereas restore() returns as soon
// as the runs have been set going.
QCoro::Task<> Sync::create(AuthCredentials credentials) {
    co_await start(std::move(credentials), true);
}

QCoro::Task<> Sync::restore(AuthCredentials credentials) {
    co_await start(std::move(credentials), false);
}

QCoro::Task<> Sync::start(AuthCredentials credentials, bool waitForAccount) {
    // A second start is ignored without an error, even with other credentials.
    if (m_started)
        co_return;
    // Credentials that cannot start an engine (a secret of the wrong length, a token without its account)
    // leave it not started, so that an account made afterwards starts it; once started, never again.
    SecureBytes secret = decodeBase64Secret(credentials.secret, Base64Variant::Url).value_or(SecureBytes());
    // A secret that could not be decoded has become empty by now and is reported as length 0.
    const int length = int(secret.size());
    if (length != 32)
        throw std::runtime_error(
            QString::fromUtf8("Invalid secret key length: %1, expected 32").arg(length).toStdString());
    auto encryption = Encryption::create(secret.view());
    secret.wipe(); // the encryption root keeps its own keys
    if (!encryption)
        throw std::runtime_error("Invalid secret key length: 32, expected 32");
    const QString serverID = parseToken(credentials.token);
    // Nothing is awaited between the check of m_started and this line, so two overlapping starts
    // cannot both get past it.
    m_started = true;

    m_encryption = std::move(encryption);
    m_credentials = credentials;
    m_serverID = serverID;
    log(QString::fromUtf8("🔄 Sync starting"));

    // Comes before the socket subscriptions, so the sender has restored its state before it hears
    // of a channel status.
    m_sender->restore();
    ApiSocket& channel = *m_deps.socket;
    // All four subscriptions are made before initialize(), so that nothing the socket reports
    // while connecting is missed.
    m_unsubscribe.push_back(channel.onStatusChange([this, &channel](SocketStatus status) {
        m_deps.storage->setSocketStatus(socketStatusName(status), channelFailureName(channel.failure()));
        m_sender->onChannelStatus(status);
    }));
    m_unsubscribe.push_back(
        channel.onMessage(QString::fromUtf8("update"), [this](const QJsonValue& v) { handleUpdate(v); }));
    m_unsubscribe.push_back(channel.onMessage(QString::fromUtf8("ephemeral"),
                                              [this](const QJsonValue& v) { handleEphemeralUpdate(v); }));
    m_unsubscribe.push_back(channel.onReconnected([this] { onChannelConnected(); }));
    // The keys object gets a raw pointer to the encryption, paired with the lifetime token because
    // the socket may hold the object longer than this engine lives.
    channel.initialize(ApiSocketConfig{m_deps.serverUrl, credentials.token},
                       std::make_shared<EncryptionRemoteCallKeys>(m_encryption.get(), lifetime()));
    // Copies the current status once, so the store is right even if no change has been reported.
    m_deps.storage->setSocketStatus(socketStatusName(channel.status()),
                                    channelFailureName(channel.failure()));

    m_sessionsSync->invalidate();
    m_settingsSync->invalidate();
    m_profileSync->invalidate();
    m_machinesSync->invalidate();
    m_friendsSync->invalidate();
    m_artifactsSync->invalidate();
    m_feedSync->invalidate();
    m_todosSync->invalidate();
    // Task changes an earlier run could not write: shown on top of the list as it loads, then written.
    m_taskWriter->restore();

    // The data-ready rule: sessions and machines have both been loaded once.
    [](Sync* self, LifeGuard::Token life) -> QCoro::Task<> {
        // `self` and `life` are parameters, not captures: the lambda object dies at the end of the
        // statement, while parameters live on in the coroutine's frame. start() does not wait for
        // this task.
        co_await self->m_sessionsSync->awaitQueue();
        co_await stayAlive(life);
        co_await self->m_machinesSync->awaitQueue();
        co_await stayAlive(life);
        self->m_deps.storage->applyReady();
        // Messages an earlier run could not send come back into their lists, marked as not sent.
        self->m_sender->showRestored();
    }(this, lifetime());

    if (waitForAccount) {
        // Taken before the first wait, because afterwards `this` may be gone and the check must
        // not have to read it.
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

// Empty until start() has set up the encryption.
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

// ---- runners ----

namespace {

// The runner's next idle moment, without holding the runner while it is awaited: a runner held by a wait
// would outlive the engine, and the wait with it; ended with the engine, it releases its waiters.
QCoro::Task<> nextIdleOf(const std::shared_ptr<InvalidateSync>& runner) {
    if (runner)
        return runner->awaitQueue();
    // Without a runner the caller gets a task that is already finished, so it can await the result
    // either way. The outer function is not a coroutine, so its reference parameter is needed only
    // during the call.
    return []() -> QCoro::Task<> {
        co_return;
    }();
}

} // namespace

// Makes the session's runner on first use. The map holds pointers, so the returned reference stays
// good when other sessions are added.
InvalidateSync& Sync::messagesSync(const QString& sessionId) {
    auto& runner = m_messagesSync[sessionId];
    if (!runner) {
        runner = std::make_shared<InvalidateSync>(
            [this, sessionId] { return m_fetchers->fetchMessages(sessionId); },
            backoffOn(&*m_scheduler, m_deps.random, lifetime()));
    }
    return *runner;
}

void Sync::resyncSessionMessages(const QString& sessionId) {
    messagesSync(sessionId).invalidate();
}

QCoro::Task<> Sync::rereadSessionMessages(QString sessionId) {
    // Makes a runner if the session has none and forces a new run; awaitMessages() only waits for
    // a runner that already exists.
    co_await whileAlive(lifetime(), messagesSync(sessionId).invalidateAndAwait());
}

void Sync::onSessionVisible(const QString& sessionId) {
    resyncSessionMessages(sessionId);
    m_gitStatus->getSync(sessionId).invalidate();
    if (!m_voiceEvents.focused)
        return;
    // A session the store does not know raises no event; one without metadata is announced with an
    // empty object.
    if (const Session* session = m_deps.storage->session(sessionId))
        m_voiceEvents.focused(sessionId, session->metadata.value_or(QJsonObject()));
}

void Sync::setOpenSession(const QString& sessionId) {
    m_openSession->setOpenSession(sessionId);
}

QCoro::Task<> Sync::awaitMessages(QString sessionId) {
    // The shared pointer from value() dies with this statement, so the wait does not keep the
    // runner alive.
    auto idle = nextIdleOf(m_messagesSync.value(sessionId));
    co_await whileAlive(lifetime(), std::move(idle));
}

QCoro::Task<> Sync::awaitIdle() {
    // Finished work can start more (an update re-reads a session, a fetch invalidates git), so look twice.
    const auto life = lifetime();
    for (int round = 0; round < 2; ++round) {
        // If the engine ends during one of these waits, whileAlive unwinds the coroutine, so the
        // members read further down are not touched.
        co_await whileAlive(life, awaitUpdates());
        for (InvalidateSync* runner :
             {m_sessionsSync.get(), m_settingsSync.get(), m_profileSync.get(), m_machinesSync.get(),
              m_friendsSync.get(), m_feedSync.get(), m_artifactsSync.get(), m_todosSync.get()})
            co_await whileAlive(life, runner->awaitQueue());
        // The map can gain sessions during the waits, so a copy is walked instead. The copy is
        // weak because strong pointers would keep the runners alive past the engine.
        QList<std::weak_ptr<InvalidateSync>> messageRunners;
        for (const auto& runner : std::as_const(m_messagesSync))
            messageRunners.append(runner);
        for (const auto& runner : std::as_const(messageRunners)) {
            auto idle = nextIdleOf(runner.lock());
            co_await whileAlive(life, std::move(idle));
        }
        co_await whileAlive(life, m_gitStatus->awaitIdle());
    }
}

void Sync::setAppState(const QString& state) {
    // Compared before m_appState is overwritten. Going from "background" to "active" re-reads the
    // data below, while "active" after "active" returns early and fetches nothing.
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
    // Only sessions that already have a message runner are read again.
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
    // setAppState() logs and reschedules on each state other than "active", even a repeated one,
    // so an unchanged state is not passed on.
    if (presence.appState != m_appState)
        setAppState(presence.appState);
}

void Sync::onChannelConnected() {
    m_sessionsSync->invalidate();
    m_machinesSync->invalidate();
    m_artifactsSync->invalidate();
    m_friendsSync->invalidate();
    m_feedSync->invalidate();
    // The task list too: a change written while the channel was away reached no one here.
    m_todosSync->invalidate();
    // Before the first session list has been stored there is nothing to walk.
    if (const auto& items = m_deps.storage->state().sessionsData) {
        for (const auto& item : *items) {
            if (item.sessionId.isEmpty())
                continue;
            // Uses value(), not messagesSync(), so a reconnect does not create runners and fetch
            // messages for sessions whose messages were never asked for.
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
    // Calls the fetcher directly and bypasses m_machinesSync, so the runner's retries do not apply
    // and an error raised by the fetch reaches the caller.
    co_await m_fetchers->fetchMachines();
}

// ---- fetches ----

void Sync::applySettings(const QJsonObject& delta) {
    m_settings->apply(delta);
}

QJsonObject Sync::pendingSettings() const {
    return m_settings->pending();
}

QCoro::Task<> Sync::assumeUsers(QStringList userIds) {
    co_await m_fetchers->assumeUsers(std::move(userIds));
}

// ---- realtime ----

void Sync::handleUpdate(const QJsonValue& payload) {
    m_updates->handleUpdate(payload);
}

void Sync::handleEphemeralUpdate(const QJsonValue& payload) {
    m_updates->handleEphemeralUpdate(payload);
}

QCoro::Task<> Sync::awaitUpdates() {
    co_await m_updates->awaitUpdates();
}

// ---- artifacts and tasks ----

QCoro::Task<> Sync::fetchArtifactsList() {
    // Also a direct fetch, separate from any run of m_artifactsSync.
    co_await m_artifacts->fetchList();
}

QCoro::Task<std::optional<QJsonObject>> Sync::fetchArtifactWithBody(QString id) {
    co_return co_await m_artifacts->fetchWithBody(std::move(id));
}

QCoro::Task<QString> Sync::createArtifact(ArtifactContent content) {
    co_return co_await m_artifacts->create(std::move(content));
}

QCoro::Task<> Sync::updateArtifact(QString id, ArtifactContent content) {
    co_await m_artifacts->update(std::move(id), std::move(content));
}

QCoro::Task<> Sync::initializeTodoSync() {
    co_await m_tasks->initialize();
}

bool Sync::isTaskUnsaved(const QString& taskId) const {
    return m_taskWriter->isUnsaved(taskId);
}

// ---- store writes ----

void Sync::applyMessages(const QString& sessionId, const std::vector<NormalizedMessage>& messages) {
    // Finds the latest user message that carries meta, whatever the order of the batch. With times
    // 10, 30 and 30 the first 30 is kept, because only a strictly later one replaces it.
    const NormalizedMessage* newest = nullptr;
    for (const auto& message : messages) {
        if (message.role() == NormalizedMessage::Role::User && message.meta &&
            (!newest || message.createdAt > newest->createdAt))
            newest = &message;
    }
    if (newest)
        m_deps.storage->applySessionModesFromMessage(sessionId, newest->meta->toObject(), newest->createdAt);
    const ApplyMessagesResult applied = m_deps.storage->applyMessages(sessionId, messages);
    if (m_voiceEvents.messages && !applied.changed.isEmpty()) {
        QList<MessagePtr> changed;
        // The changed messages are looked up in the store after the write, so listeners get them
        // as the store now holds them. Ids it does not show are left out.
        if (const SessionMessages* shown = m_deps.storage->sessionMessages(sessionId)) {
            for (const QString& id : applied.changed) {
                if (MessagePtr message = shown->messages.find(id))
                    changed << message;
            }
        }
        if (!changed.isEmpty())
            m_voiceEvents.messages(sessionId, changed);
    }
    // Raised after the messages event, so a listener has the new messages before it hears that the
    // session is ready.
    if (applied.hasReadyEvent && m_voiceEvents.ready)
        m_voiceEvents.ready(sessionId);
}

void Sync::applySessions(const std::vector<Session>& sessions) {
    m_deps.storage->applySessions(sessions);
}

void Sync::announcePermissionRequest(const QString& sessionId) {
    const Session* session = m_deps.storage->session(sessionId);
    if (!m_voiceEvents.permissionRequested || !session)
        return;
    // The first pending request is the oldest one.
    const QJsonObject requests = session->agentState.value(QStringLiteral("requests")).toObject();
    QString first;
    double firstAt = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        const double at = it.value().toObject().value(QStringLiteral("createdAt")).toDouble();
        // With createdAt 50 and then 20, the second request is chosen. A missing createdAt reads
        // as 0 and so counts as older than any positive time; on a tie the one met first stays.
        if (first.isEmpty() || at < firstAt) {
            first = it.key();
            firstAt = at;
        }
    }
    // No pending request, so nothing is announced.
    if (first.isEmpty())
        return;
    const QJsonObject request = requests.value(first).toObject();
    m_voiceEvents.permissionRequested(sessionId, first, request.value(QStringLiteral("tool")).toString(),
                                      request.value(QStringLiteral("arguments")));
}

// Clears the session from the store, encryption, projects, git status, sender and fetchers without
// a request to the server. sessionShareLeave() calls it once the server has agreed.
void Sync::removeSessionLocally(const QString& sessionId) {
    m_deps.storage->deleteSession(sessionId);
    // There is no encryption before a successful start.
    if (m_encryption)
        m_encryption->removeSessionEncryption(sessionId);
    m_deps.storage->projectManager().removeSession(sessionId);
    m_gitStatus->clearForSession(sessionId);
    m_sender->forgetSession(sessionId);
    m_fetchers->sessionRemovedLocally(sessionId);
}

// ---- sending ----

QCoro::Task<> Sync::sendMessage(QString sessionId, QString text, QString displayText,
                                QList<OutgoingAttachment> images, QList<OutgoingAttachment> files) {
    // The arguments are this coroutine's own copies, so they can be moved on to the sender, which
    // does the whole job.
    co_await m_sender->send(std::move(sessionId), std::move(text), std::move(displayText), std::move(images),
                            std::move(files));
}

Delivery Sync::delivery(const QString& localId) const {
    return m_sender->delivery(localId);
}

QString Sync::localIdOfMessage(const QString& sessionId, const QString& messageId) const {
    return m_sender->localIdOfMessage(sessionId, messageId);
}

bool Sync::isPendingDelivery(const QString& localId) const {
    const Delivery state = m_sender->delivery(localId);
    // Unsent counts as pending along with Sending; Failed does not and has its own query below.
    return state == Delivery::Sending || state == Delivery::Unsent;
}

bool Sync::isFailedDelivery(const QString& localId) const {
    return m_sender->delivery(localId) == Delivery::Failed;
}

bool Sync::isKeptOnDevice(const QString& localId) const {
    return m_sender->isKept(localId);
}

void Sync::resendMessage(const QString& localId) {
    m_sender->resend(localId);
}

} // namespace tandry
