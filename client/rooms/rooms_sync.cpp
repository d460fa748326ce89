#include "rooms/rooms_sync.h"

#include "connection/life_guard.h"
#include "rooms/markers.h"
#include "rooms/rooms_merge.h"
#include "rooms/rooms_storage.h"
#include "rooms/rooms_sync_marks.h"
#include "store/key_value_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tandry::rooms {
namespace {

QString compact(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

std::optional<QJsonValue> parseDocument(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return QJsonValue(document.object());
}

const QString kClaimPrefix = QStringLiteral("rooms.claim.");

QString documentLabel(const QString& localKey) {
    if (localKey == kThreadsKey)
        return QStringLiteral("conversations");
    if (localKey == kWatchersKey)
        return QStringLiteral("automations");
    if (localKey == kMemoryKey)
        return QStringLiteral("agent memory");
    if (localKey == kSelfProfileKey)
        return QStringLiteral("profile");
    return localKey == kAgentsKey ? QStringLiteral("agents") : QStringLiteral("channels");
}

} // namespace

struct RoomsSync::ServerRead {
    enum class State { Read, Failed, Unreadable };
    State state = State::Failed;
    std::optional<QJsonValue> document;
    qint64 version = -1;
};

RoomsSync::RoomsSync(RoomsStorage& storage, RoomsRemote& remote, RoomsSealer sealer, Scheduler& scheduler,
                     QString deviceId)
    : m_storage(storage)
    , m_remote(remote)
    , m_sealer(std::move(sealer))
    , m_scheduler(scheduler)
    , m_deviceId(std::move(deviceId)) {
    for (const SyncedDocument& document : syncedDocuments()) {
        m_subscriptions.append(m_storage.subscribe(document.localKey, [this](const QString& key) {
            if (m_pushesEnabled)
                schedulePush(key);
        }));
    }
}

RoomsSync::~RoomsSync() {
    m_guard.end();
    for (int id : std::as_const(m_subscriptions))
        m_storage.unsubscribe(id);
    for (Scheduler::Handle handle : std::as_const(m_pushTimers))
        m_scheduler.cancel(handle);
}

void RoomsSync::schedulePush(const QString& localKey) {
    if (const auto found = m_pushTimers.constFind(localKey); found != m_pushTimers.cend())
        m_scheduler.cancel(*found);
    m_pushTimers.insert(localKey,
                        m_scheduler.schedule("rooms-push:" + localKey, kPushDelayMs, [this, localKey] {
                            m_pushTimers.remove(localKey);
                            push(localKey); // runs on its own; the guard ends it with this object
                        }));
}

QCoro::Task<RoomsSync::ServerRead> RoomsSync::readServer(QString serverKey) {
    const LifeGuard::Token token = m_guard.token();
    ServerRead read;
    RemoteValue value;
    bool failed = false;
    try {
        value = co_await m_remote.get(serverKey);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failed = true;
    }
    co_await stayAlive(token);
    if (failed)
        co_return read; // a failed read is not a missing key
    read.version = value.version;
    if (!value.value) {
        read.state = ServerRead::State::Read;
        co_return read;
    }
    const std::optional<QJsonValue> opened = m_sealer.open(*value.value);
    if (!opened || !opened->isObject()) {
        read.state = ServerRead::State::Unreadable;
        co_return read;
    }
    read.state = ServerRead::State::Read;
    read.document = *opened;
    co_return read;
}

QCoro::Task<bool> RoomsSync::syncDocument(QString localKey, QString serverKey, bool onlyIfChanged) {
    const LifeGuard::Token token = m_guard.token();
    if (onlyIfChanged) {
        const std::optional<QString> text = m_storage.store().get(localKey);
        if (!text || *text == m_synced.value(localKey))
            co_return true;
    }
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const ServerRead read = co_await readServer(serverKey);
        co_await stayAlive(token);
        if (read.state == ServerRead::State::Unreadable && m_warn && !m_warned.contains(serverKey)) {
            m_warned.insert(serverKey);
            m_warn(QStringLiteral(
                       "Rooms sync: the server's %1 does not open with this account's key; left as it is")
                       .arg(serverKey));
        }
        if (read.state != ServerRead::State::Read)
            co_return false; // left as it is: neither a failure nor a value that does not open is overwritten

        // The local copy is read after the server's, so a change made meanwhile is part of the merge.
        const std::optional<QString> localText = m_storage.store().get(localKey);
        const std::optional<QJsonValue> local = parseDocument(localText);
        if (!local && !read.document)
            co_return true;
        const QJsonValue merged = *mergeRoomsDocument(localKey, local, read.document);
        const QString mergedText = compact(merged);
        m_synced.insert(localKey, mergedText);
        if (!localText || *localText != mergedText)
            m_storage.writeJson(localKey, merged);
        if (localKey == kAgentsKey && !merged.toObject().value("agents").toArray().isEmpty()) {
            m_storage.setFlag(kSeededKey);
            m_storage.setFlag(kSeededPiKey);
        }
        if (read.document && compact(*read.document) == mergedText) {
            markRoomsDocumentSynced(m_storage.store(), localKey, mergedText);
            setProblem(localKey, {});
            co_return true;
        }

        // The server refuses a value over its size limit, and would be asked again and again: the document
        // stays on this device, shown as a sync problem, and the others go on.
        const qsizetype estimate = mergedText.size() * 4 / 3; // never more than the sealed base64 length
        const QString sealed = estimate > kMaxServerValueLength ? QString() : m_sealer.seal(merged);
        if (estimate > kMaxServerValueLength || sealed.size() > kMaxServerValueLength) {
            const double megabytes = double(std::max<qsizetype>(estimate, sealed.size())) / (1024 * 1024);
            setProblem(localKey,
                       QStringLiteral("Too large to sync: %1 (%2 MB; the server takes at most 16 MB)")
                           .arg(documentLabel(localKey))
                           .arg(megabytes, 0, 'f', 1));
            co_return false;
        }
        bool conflict = false;
        bool failed = false;
        try {
            co_await m_remote.set(serverKey, sealed, read.version);
        } catch (const VersionConflict&) {
            conflict = true;
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            failed = true;
        }
        co_await stayAlive(token);
        if (!conflict && !failed) {
            markRoomsDocumentSynced(m_storage.store(), localKey, mergedText);
            setProblem(localKey, {});
            co_return true;
        }
        if (failed)
            break;
        // Another device wrote first: read its copy and merge again.
    }
    m_synced.remove(localKey); // the next pull or change tries again
    co_return false;
}

// Resumes a caller when the pull that runs now has finished.
struct RoomsSync::PullFinished {
    RoomsSync& sync;
    bool await_ready() const noexcept { return !sync.m_pulling; }
    void await_suspend(std::coroutine_handle<> caller) { sync.m_pullWaiters.push_back(caller); }
    void await_resume() const noexcept {}
};

void RoomsSync::setProblem(const QString& localKey, const QString& text) {
    if (m_problems.value(localKey) == text)
        return;
    if (text.isEmpty())
        m_problems.remove(localKey);
    else
        m_problems.insert(localKey, text);
    if (m_problemsChanged)
        m_problemsChanged();
}

QStringList RoomsSync::problems() const {
    QStringList out;
    for (const SyncedDocument& document : syncedDocuments())
        if (m_problems.contains(document.localKey))
            out.append(m_problems.value(document.localKey));
    return out;
}

QCoro::Task<> RoomsSync::pull() {
    if (m_pulling) {
        // A second caller (the screen and the sidebar start together) goes on only once the running pull has
        // merged everything, so nothing it does next works from a store the pull has not reached yet.
        co_await PullFinished{*this};
        co_return;
    }
    const LifeGuard::Token token = m_guard.token();
    m_pulling = true;
    for (const SyncedDocument& document : syncedDocuments()) {
        co_await syncDocument(document.localKey, document.serverKey, false);
        co_await stayAlive(token);
    }
    co_await dropFinishedClaims();
    co_await stayAlive(token);
    m_pulling = false;
    m_pushesEnabled = true;
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_pullWaiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<> RoomsSync::push(QString localKey) {
    const LifeGuard::Token token = m_guard.token();
    QString serverKey;
    for (const SyncedDocument& document : syncedDocuments())
        if (document.localKey == localKey)
            serverKey = document.serverKey;
    if (serverKey.isEmpty())
        co_return;
    ++m_inFlight;
    co_await syncDocument(localKey, serverKey, true);
    co_await stayAlive(token);
    --m_inFlight;
}

std::optional<QJsonObject> RoomsSync::renderRecoveredReply(const QString& threadId, const QJsonObject& agent,
                                                           const QString& raw, const QString& replyId,
                                                           qint64 createdAt) {
    const auto thread = m_storage.thread(threadId);
    QString lastUserMessage;
    if (thread) {
        // Deleted or cleared here or on another device: not shown again, and its markers are not run again.
        if (!replyId.isEmpty() &&
            thread->value(kDeletedMessagesField).toArray().contains(QJsonValue(replyId)))
            return std::nullopt;
        if (createdAt > 0 && double(createdAt) < thread->value("clearedAt").toDouble())
            return std::nullopt;
        for (const QJsonValue& item : thread->value("messages").toArray()) {
            const QJsonObject message = item.toObject();
            if (!replyId.isEmpty() && message.value("replyId").toString() == replyId)
                return std::nullopt; // shown already, here or on another device
            if (message.value("role").toString() == u"user")
                lastUserMessage = message.value("id").toString();
        }
    }
    std::optional<QJsonObject> message =
        buildAgentReply(m_storage, threadId, agent, raw, {lastUserMessage, {}});
    if (!message)
        return std::nullopt;
    if (createdAt >
        0) // it takes its place in the thread by when it was written, as on the device that saw it
        message->insert("id", QStringLiteral("a-%1-%2-%3")
                                  .arg(createdAt)
                                  .arg(agent.value("id").toString(), m_storage.clock().letters(4)));
    if (!replyId.isEmpty())
        message->insert("replyId", replyId);
    m_storage.appendMessagesToThread(threadId, agent.value("machineId").toString("local"), {*message},
                                     agent.value("gatewayType").toString("tui"));
    return message;
}

QCoro::Task<> RoomsSync::drainReplyInbox() {
    // Before the first pull has merged the account's agents and threads, a reply could be taken for one of a
    // deleted agent or shown into a thread that was cleared: it waits for the next drain.
    if (!m_pushesEnabled)
        co_return;
    const LifeGuard::Token token = m_guard.token();
    const QList<InboxReply> replies = co_await m_remote.replies();
    co_await stayAlive(token);
    const QStringList deletedAgents = [&] {
        QStringList out;
        for (const QJsonValue& id :
             m_storage.readListDocument(kAgentsKey, "agents").value("deleted").toArray())
            out.append(id.toString());
        return out;
    }();
    for (const InboxReply& reply : replies) {
        if (m_storage.isReplyRendered(reply.replyId))
            continue;
        if (!reply.threadId.isEmpty()) {
            if (const auto agent = m_storage.agent(reply.agentId)) {
                renderRecoveredReply(reply.threadId, *agent, reply.reply, reply.replyId, reply.createdAt);
            } else if (!deletedAgents.contains(reply.agentId)) {
                continue; // an agent this device does not know yet: shown once its record arrives
            }
            // A reply for an agent that is gone is dropped.
        }
        m_storage.markReplyRendered(reply.replyId);
    }
}

QCoro::Task<ClaimAnswer> RoomsSync::claimWatcherRun(QString watcherId, qint64 dueAt) {
    const LifeGuard::Token token = m_guard.token();
    const QString key = kClaimPrefix + watcherId;
    RemoteValue current;
    bool failed = false;
    try {
        current = co_await m_remote.get(key);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failed = true;
    }
    co_await stayAlive(token);
    if (failed)
        co_return ClaimAnswer::Failed;
    if (current.value) {
        // A claim that does not open holds nothing worth keeping: it is claimed over.
        const std::optional<QJsonValue> claim = m_sealer.open(*current.value);
        if (claim) {
            const ClaimAnswer held = heldClaim(claim->toObject(), dueAt);
            if (held != ClaimAnswer::Failed)
                co_return held;
        }
    }
    const QJsonObject claim{{"dueAt", double(dueAt)}, {"device", m_deviceId}};
    ClaimAnswer answer = ClaimAnswer::Won;
    try {
        co_await m_remote.set(key, m_sealer.seal(claim), current.version);
    } catch (const VersionConflict&) {
        answer = ClaimAnswer::Taken; // another device claimed it first, unless the claim is this one's own
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        answer = ClaimAnswer::Failed; // the claim did not get through
    }
    co_await stayAlive(token);
    if (answer != ClaimAnswer::Taken)
        co_return answer;
    // A write whose answer was lost is retried, and the retry meets the claim it made itself: read who holds
    // the run now.
    RemoteValue after;
    bool unread = false;
    try {
        after = co_await m_remote.get(key);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        unread = true;
    }
    co_await stayAlive(token);
    if (unread)
        co_return ClaimAnswer::Failed;
    const std::optional<QJsonValue> holder = after.value ? m_sealer.open(*after.value) : std::nullopt;
    if (!holder)
        co_return ClaimAnswer::Failed;
    co_return heldClaim(holder->toObject(),
                        dueAt); // Failed: nobody holds this run; the next tick tries again
}

// Claims of watchers that will never run again (deleted, or one-time and done) are removed from the server,
// so the claim keys do not pile up: once per page for what it found, again when more such watchers appear.
QCoro::Task<> RoomsSync::dropFinishedClaims() {
    const LifeGuard::Token token = m_guard.token();
    const QJsonObject document = m_storage.readListDocument(kWatchersKey, "watchers");
    QSet<QString> finished;
    for (const QJsonValue& id : document.value("deleted").toArray())
        finished.insert(id.toString());
    for (const QJsonValue& value : document.value("watchers").toArray()) {
        const QJsonObject watcher = value.toObject();
        if (watcher.value("schedule").toObject().value("kind").toString() == u"once" &&
            !watcher.value("enabled").toBool() && watcher.contains("lastRunAt"))
            finished.insert(watcher.value("id").toString());
    }
    finished.subtract(m_claimsDropped);
    if (finished.isEmpty())
        co_return;
    QList<std::pair<QString, RemoteValue>> claims;
    bool failed = false;
    try {
        claims = co_await m_remote.list(kClaimPrefix, kClaimSweepLimit);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failed = true;
    }
    co_await stayAlive(token);
    if (failed)
        co_return; // the next pull tries again
    for (const auto& [key, value] : claims) {
        const QString watcherId = key.mid(kClaimPrefix.size());
        if (!finished.contains(watcherId))
            continue;
        bool removed = true;
        try {
            co_await m_remote.remove(key, value.version);
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            removed = false; // claimed again meanwhile, or not reached: left for a later pull
        }
        co_await stayAlive(token);
        if (removed)
            m_claimsDropped.insert(watcherId);
    }
    // Watchers with no claim on the server have nothing to remove either.
    for (const QString& id : std::as_const(finished)) {
        bool stored = false;
        for (const auto& claim : std::as_const(claims))
            stored = stored || claim.first == kClaimPrefix + id;
        if (!stored && claims.size() < kClaimSweepLimit)
            m_claimsDropped.insert(id);
    }
}

// Won when the stored claim is this device's for this very run, Taken when it covers the run for another
// device (or a later run), Failed when it does not cover the run at all.
ClaimAnswer RoomsSync::heldClaim(const QJsonObject& claim, qint64 dueAt) const {
    const qint64 claimed = qint64(claim.value("dueAt").toDouble());
    if (claimed == dueAt && claim.value("device").toString() == m_deviceId)
        return ClaimAnswer::Won;
    return claimed >= dueAt ? ClaimAnswer::Taken : ClaimAnswer::Failed;
}

} // namespace tandry::rooms
