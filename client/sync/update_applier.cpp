// Realtime updates and ephemeral events, applied one after another in arrival order.

#include "sync/update_applier.h"
#include "connection/api_socket.h"
#include "connection/life_guard.h"
#include "encryption/encryption.h"
#include "encryption/update_schemas.h"
#include "store/session_helpers.h"
#include "store/storage.h"
#include "sync/artifact_sync.h"
#include "sync/message_sender.h"
#include "sync/open_session_refresher.h"
#include "sync/resource_fetchers.h"
#include "sync/sync.h"
#include "sync/task_sync.h"

#include <utility> // before deferred.h, which uses std::exchange

#include "connection/deferred.h"

#include <QJsonArray>

namespace tandry {

namespace {

// How long one update may wait on a fetch it needs (a session's key, a feed author) before the queue goes on.
constexpr int kUpdateFetchWaitMs = 10000;
// Activity events of one session are gathered this long and applied as one change.
constexpr int kActivityDelayMs = 2000;

// Reads a {value, version} pair. `version` is written only when the field is an object, so callers
// use it only inside the branch where a text came back.
std::optional<QString> versionedText(const QJsonObject& body, const QString& key, qint64& version) {
    const QJsonValue value = body.value(key);
    if (!value.isObject())
        return std::nullopt;
    version = qint64(value.toObject().value("version").toDouble());
    return value.toObject().value("value").toString();
}

} // namespace

UpdateApplier::UpdateApplier(Sync& sync, Parts parts, std::function<void(const QString&)> log)
    : m_sync(sync)
    , m_parts(parts)
    , m_log(std::move(log))
    , m_activity([this](const ActivityUpdateAccumulator::Batch& batch) { flushActivityUpdates(batch); },
                 kActivityDelayMs, &sync.scheduler()) {
}

// Starts a drain only when none is running; a running one finds the new payload when its loop
// comes round again.
void UpdateApplier::handleUpdate(const QJsonValue& payload) {
    m_updates.push_back(payload);
    if (!m_applyingUpdates)
        drainUpdates();
}

// Returns at once when nothing is being applied. Otherwise it waits until the queue runs empty, so
// updates that arrive during the wait are waited for too.
QCoro::Task<> UpdateApplier::awaitUpdates() {
    if (m_applyingUpdates)
        co_await whileAlive(m_sync.lifetime(), m_updatesDrained.wait());
}

QCoro::Task<> UpdateApplier::drainUpdates() {
    // Set before the first suspension, so that a handleUpdate() call made while an update waits on
    // a fetch only queues its payload. A second drain would break the arrival order.
    m_applyingUpdates = true;
    const auto life = m_sync.lifetime();
    while (!m_updates.empty()) {
        const QJsonValue payload = m_updates.front();
        // Taken off before it is applied: an update that fails is logged and not tried again.
        m_updates.pop_front();
        // Whatever one update throws, the queue goes on with the next.
        QString failure;
        try {
            // A payload that does not fit the schema is passed over without a log line.
            const auto parsed = ApiUpdateContainerSchema().safeParse(payload);
            if (parsed.ok())
                co_await applyUpdate(parsed.value->toObject());
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (const OwnerGone&) {
            // Passed on rather than noted as a failure, since the loop must not go on using
            // members of an owner that is gone.
            throw;
        } catch (...) {
            failure = QString::fromUtf8("unknown failure");
        }
        // The handlers above only note the failure, because C++ allows no co_await inside a catch
        // block. The owner may have gone while the update was being applied, so this comes before
        // any member is used again.
        co_await stayAlive(life);
        // Tests for null, not for empty: an exception whose text is empty still gets its log line.
        if (!failure.isNull())
            m_log(QString::fromUtf8("⚠️ An update could not be applied: ") + failure);
    }
    // Nothing suspends between the loop finding the queue empty and this line, so no payload can
    // be left behind. The flag falls before the waiters are released, so that one of them can hand
    // in an update and start a new drain.
    m_applyingUpdates = false;
    m_updatesDrained.releaseAll();
}

// Races the work against a timer on one shared result. With 10000 ms, work that ends after 3000 ms
// gives true and the timer is cancelled; work that needs 12000 ms gives false at 10000. Work that
// fails in time also gives true, so callers must check for themselves that what they need has
// arrived.
QCoro::Task<bool> UpdateApplier::awaitBounded(QCoro::Task<> work, int ms) {
    const auto life = m_sync.lifetime();
    Deferred<bool> finished;
    // Everything is passed as a parameter and nothing captured: parameters live in the coroutine's
    // own frame, while captures would die with this temporary lambda, and the work may run on long
    // after the timeout.
    [](QCoro::Task<> work, Deferred<bool> finished) -> QCoro::Task<> {
        try {
            co_await std::move(work);
        } catch (const OwnerGone&) {
            finished.abandon();
            throw;
        } catch (...) {
        }
        // Reached after a failure as well, so that failed work ends the wait at once instead of
        // using up the whole time.
        finished.resolve(true);
    }(std::move(work), finished);
    const auto timer = m_sync.scheduler().schedule(QString::fromUtf8("update-fetch-wait"), ms,
                                                   resolveWhenCalled(finished, false));
    const bool inTime = co_await finished;
    // The owner may have gone during the wait, so this has to precede the use of its scheduler.
    co_await stayAlive(life);
    m_sync.scheduler().cancel(timer);
    co_return inTime;
}

// Picks the handler by the body's "t"; a kind not named here is dropped. Only the message and feed
// post branches can suspend, the others finish in one go and merely request any refresh they need.
QCoro::Task<> UpdateApplier::applyUpdate(QJsonObject container) {
    const QJsonObject body = container.value("body").toObject();
    const double seq = container.value("seq").toDouble();
    const double createdAt = container.value("createdAt").toDouble();
    const QString kind = body.value("t").toString();
    if (kind == u"new-message") {
        co_await onNewMessage(body, seq, createdAt);
    } else if (kind == u"new-session") {
        m_sync.sessionsSync().invalidate();
    } else if (kind == u"delete-session") {
        m_sync.removeSessionLocally(body.value("sid").toString());
    } else if (kind == u"update-session") {
        onUpdateSession(body, seq, createdAt);
    } else if (kind == u"update-account") {
        onUpdateAccount(body, createdAt);
    } else if (kind == u"update-machine") {
        onUpdateMachine(body, seq, createdAt);
    } else if (kind == u"relationship-updated") {
        QJsonObject update;
        // Copies only the fields that are present, so that a field left out stays distinct from
        // one sent as null.
        for (const char* key :
             {"fromUserId", "toUserId", "status", "action", "fromUser", "toUser", "timestamp"}) {
            if (body.contains(key))
                update.insert(key, body.value(key));
        }
        m_sync.storage().applyRelationshipUpdate(update);
        m_sync.friendsSync().invalidate();
        m_sync.feedSync().invalidate();
    } else if (kind == u"new-artifact") {
        m_parts.artifacts.onNewArtifact(body);
    } else if (kind == u"update-artifact") {
        m_parts.artifacts.onUpdateArtifact(body, seq, createdAt);
    } else if (kind == u"delete-artifact") {
        m_parts.artifacts.onDeleteArtifact(body);
    } else if (kind == u"new-feed-post") {
        co_await onNewFeedPost(body);
    } else if (kind == u"kv-batch-update") {
        QJsonArray todoChanges;
        // The batch may hold keys of other kinds. The index key has the same prefix as the tasks,
        // so changes to it are passed along with them, in their original order.
        for (const auto& change : body.value("changes").toArray()) {
            if (change.toObject().value("key").toString().startsWith(QLatin1StringView("todo.")))
                todoChanges.append(change);
        }
        if (!todoChanges.isEmpty())
            m_parts.tasks.applyChanges(todoChanges);
    }
}

QCoro::Task<> UpdateApplier::onNewMessage(QJsonObject body, double seq, double createdAt) {
    const QString sessionId = body.value("sid").toString();
    const auto encryptor =
        m_sync.encryption() ? m_sync.encryption()->getSessionEncryption(sessionId) : nullptr;
    // Without the session's key the message cannot be opened, so it is not applied here. The
    // session list is fetched instead, and waited for so that the updates behind this one can find
    // the key.
    if (!encryptor) {
        co_await awaitBounded(m_parts.fetchers.fetchSessions(), kUpdateFetchWaitMs);
        co_return;
    }
    const auto decrypted = encryptor->openMessage(body.value("message"));
    if (decrypted && decrypted->readable) {
        // Noted for each readable message, even one that yields no content to show below.
        m_parts.fetchers.received(sessionId).insert(decrypted->id);
        m_parts.sender.markDelivered(sessionId, decrypted->localId);
        const auto& message = decrypted->message;
        // The store hands out a const pointer, so the change is made on a copy and applied as a
        // whole. A session can have a key here without being in the store; then the list is
        // fetched.
        if (const Session* stored = m_sync.storage().session(sessionId)) {
            Session session = *stored;
            session.record.insert("updatedAt", createdAt);
            session.record.insert("seq", seq);
            session.lastMessageAt = decrypted->createdAt;
            m_sync.applySessions({session});
        } else {
            co_await awaitBounded(m_parts.fetchers.fetchSessions(), kUpdateFetchWaitMs);
        }
        if (message) {
            m_sync.applyMessages(sessionId, {*message});
            if (const AgentContent* agent = message->agent()) {
                // Only the first item is looked at. A result of a tool call that counts as mutable
                // may have changed files, so the session's git status is read again.
                const auto* result =
                    agent->items.empty() ? nullptr : std::get_if<NormalizedToolResult>(&agent->items.front());
                if (result && m_sync.storage().isMutableToolCall(sessionId, result->toolUseId))
                    m_sync.gitStatusSync().invalidate(sessionId);
                // Only agent messages notify, and only while the app is in the background,
                // inactive or not being looked at.
                if (m_sync.appState() == u"background" || m_sync.appState() == u"inactive" ||
                    !m_sync.isLooking())
                    notifyInBackground(sessionId, *message);
            }
        }
    }
    // Also runs when the message could not be opened or read.
    m_sync.onSessionVisible(sessionId);
}

void UpdateApplier::notifyInBackground(const QString& sessionId, const NormalizedMessage& message) {
    const Session* session = m_sync.storage().session(sessionId);
    if (!session)
        return;
    const AgentContent* agent = message.agent();
    // Only a message that begins with text notifies; one that begins with, say, a tool result
    // leaves `text` empty and stops below.
    const auto* first =
        agent && !agent->items.empty() ? std::get_if<NormalizedText>(&agent->items.front()) : nullptr;
    const QString text = first ? first->text : QString();
    if (text.trimmed().isEmpty())
        return; // onSessionVisible follows in the caller
    // A text of 130 characters is cut to its first 100 plus "...", while one of exactly 100 goes
    // out whole.
    const QString body = text.size() > 100 ? text.left(100) + QString::fromUtf8("...") : text;
    emit m_sync.notificationRequested(
        getSessionName(*session), body,
        QJsonObject{{"sessionId", sessionId}, {"messageId", message.id}, {"type", "ai-response"}});
}

void UpdateApplier::onUpdateSession(const QJsonObject& body, double seq, double createdAt) {
    // "id" wins when both are sent; "sid" is used when it is missing or empty.
    const QString sessionId =
        body.value("id").toString().isEmpty() ? body.value("sid").toString() : body.value("id").toString();
    const Session* stored = m_sync.storage().session(sessionId);
    // There is nothing to merge a partial update into, so the whole list is read again.
    if (!stored) {
        m_sync.sessionsSync().invalidate();
        return;
    }
    const auto encryptor = m_sync.encryption()->getSessionEncryption(sessionId);
    if (!encryptor)
        return;
    Session session = *stored;
    qint64 version = 0;
    // The same test versionedText() makes, kept for the steps that must wait until the session has
    // been applied.
    const bool hasAgentState = body.value("agentState").isObject();
    if (const auto text = versionedText(body, "agentState", version)) {
        session.agentState = encryptor->decryptAgentState(version, *text).toObject();
        session.record.insert("agentStateVersion", double(version));
    }
    // Metadata that does not open to an object clears what the session had, and the version still
    // moves on.
    if (const auto text = versionedText(body, "metadata", version)) {
        const auto metadata = encryptor->decryptMetadata(version, *text);
        session.metadata =
            metadata && metadata->isObject() ? std::optional(metadata->toObject()) : std::nullopt;
        session.record.insert("metadataVersion", double(version));
    }
    if (body.contains("active"))
        session.record.insert("active", body.value("active"));
    if (body.contains("activeAt"))
        session.record.insert("activeAt", body.value("activeAt"));
    if (body.contains("thinking"))
        session.thinking = body.value("thinking").toBool();
    // Without a time in the update, an earlier one is kept. If there was none (0), the activity
    // time from before this update is used: stored 5000 and an update with "activeAt" 9000 give
    // 5000.
    if (body.contains("thinkingAt"))
        session.thinkingAt = body.value("thinkingAt").toDouble();
    else if (session.thinkingAt == 0)
        session.thinkingAt = stored->activeAt();
    session.record.insert("updatedAt", createdAt);
    session.record.insert("seq", seq);
    // Applied first, because the calls below get only the session's id and not the changed copy.
    m_sync.applySessions({session});
    m_parts.openSession.onSessionChanged(sessionId);
    if (hasAgentState) {
        m_sync.gitStatusSync().invalidate(sessionId);
        m_sync.announcePermissionRequest(sessionId);
    }
}

void UpdateApplier::onUpdateAccount(const QJsonObject& body, double createdAt) {
    Profile profile = m_sync.storage().state().profile;
    // Only fields present in the update are replaced. One sent as null overwrites the old value,
    // one left out keeps it.
    for (const char* key : {"firstName", "lastName", "avatar", "github"}) {
        if (body.contains(key))
            profile.fields.insert(key, body.value(key));
    }
    profile.fields.insert("timestamp", createdAt);
    m_sync.storage().applyProfile(profile);
}

void UpdateApplier::onUpdateMachine(const QJsonObject& body, double seq, double createdAt) {
    const QString machineId = body.value("machineId").toString();
    const auto encryptor = m_sync.encryption()->getMachineEncryption(machineId);
    if (!encryptor) {
        // A machine registered since the last read: its key comes with the machine list, which already holds
        // this update's state, so the machine shows at once rather than on the next refresh. Not awaited: a
        // burst of such updates asks for one read between them and holds up none of the updates behind it.
        m_sync.machinesSync().invalidate();
        return;
    }
    // Gives an empty object for a machine that has a key but no entry yet, so the update then
    // creates the entry; this is why the id and a missing "createdAt" are filled in.
    QJsonObject machine = m_sync.storage().state().machines.value(machineId);
    machine.insert("id", machineId);
    machine.insert("seq", seq);
    if (!machine.contains("createdAt"))
        machine.insert("createdAt", createdAt);
    machine.insert("updatedAt", createdAt);
    // An update that does not mention activity counts as a sign of life: the machine becomes
    // active as of the update's own time.
    machine.insert("active", body.contains("active") ? body.value("active") : QJsonValue(true));
    machine.insert("activeAt", body.contains("activeAt") ? body.value("activeAt") : QJsonValue(createdAt));
    qint64 version = 0;
    if (const auto text = versionedText(body, "metadata", version)) {
        // Value and version change together or not at all: if the metadata does not open, the old
        // pair stays. The daemon state below follows the same rule.
        if (const auto metadata = encryptor->decryptMetadata(version, *text)) {
            machine.insert("metadata", *metadata);
            machine.insert("metadataVersion", double(version));
        }
    }
    if (const auto text = versionedText(body, "daemonState", version)) {
        const QJsonValue state = encryptor->decryptDaemonState(version, *text);
        if (!state.isNull()) {
            machine.insert("daemonState", state);
            machine.insert("daemonStateVersion", double(version));
        }
    }
    m_sync.storage().applyMachines({machine});
}

QCoro::Task<> UpdateApplier::onNewFeedPost(QJsonObject body) {
    const QJsonObject post = body.value("body").toObject();
    // The counter is the cursor without its first two characters, read as a number: two characters
    // followed by 42 give 42, and a rest that is no number gives 0.
    QJsonObject item{{"id", body.value("id")},
                     {"body", post},
                     {"cursor", body.value("cursor")},
                     {"createdAt", body.value("createdAt")},
                     {"repeatKey", body.value("repeatKey")},
                     {"counter", body.value("cursor").toString().mid(2).toDouble()}};
    const QString kind = post.value("kind").toString();
    // These two kinds refer to a user, who must be known before the item goes in. Other kinds are
    // applied straight away.
    if (kind == u"friend_request" || kind == u"friend_accepted") {
        const QString uid = post.value("uid").toString();
        const QStringList userIds{uid};
        if (!co_await awaitBounded(m_parts.fetchers.assumeUsers(userIds), kUpdateFetchWaitMs)) {
            // The author is still being looked up: the feed's own read brings the item once it is known.
            m_sync.feedSync().invalidate();
            co_return;
        }
        // The lookup ended but brought no such user, which includes a lookup that failed, since
        // awaitBounded() reports that as ended too.
        if (!m_sync.storage().state().users.value(uid).isObject()) {
            m_log(QString::fromUtf8("📰 Skipping feed item ") + body.value("id").toString());
            co_return;
        }
    }
    m_sync.storage().applyFeedItems({item});
}

// Does not go through the update queue, so an event can take effect while earlier updates still
// wait there.
void UpdateApplier::handleEphemeralUpdate(const QJsonValue& payload) {
    const auto parsed = ApiEphemeralUpdateSchema().safeParse(payload);
    if (!parsed.ok())
        return;
    const QJsonObject event = parsed.value->toObject();
    const QString type = event.value("type").toString();
    if (type == u"activity") {
        m_activity.addUpdate(ActivityUpdate{event.value("id").toString(), event.value("active").toBool(),
                                            qint64(event.value("activeAt").toDouble()),
                                            event.value("thinking").toBool()});
    } else if (type == u"machine-activity") {
        const QString machineId = event.value("id").toString();
        // Without this check the lookup below would give an empty object, and a machine with
        // nothing but its activity fields would be stored.
        if (!m_sync.storage().state().machines.contains(machineId))
            return;
        QJsonObject machine = m_sync.storage().state().machines.value(machineId);
        machine.insert("active", event.value("active"));
        machine.insert("activeAt", event.value("activeAt"));
        m_sync.storage().applyMachines({machine});
    }
}

void UpdateApplier::flushActivityUpdates(const ActivityUpdateAccumulator::Batch& batch) {
    std::vector<Session> sessions;
    for (const auto& activity : batch) {
        const Session* stored = m_sync.storage().session(activity.id);
        if (!stored)
            continue;
        // Starts from the session as it is now, not as it was when the event came, so changes made
        // by updates during the delay survive.
        Session session = *stored;
        session.record.insert("active", activity.active);
        session.record.insert("activeAt", double(activity.activeAt));
        session.thinking = activity.thinking;
        // The event carries a single time, which serves for both activity and thinking.
        session.thinkingAt = double(activity.activeAt);
        sessions.push_back(std::move(session));
    }
    // All sessions of the batch go in with one call, and none is made when the store knows none of
    // them.
    if (!sessions.empty())
        m_sync.applySessions(sessions);
    if (batch.contains(m_parts.openSession.openSession()))
        m_parts.openSession.onSessionChanged(m_parts.openSession.openSession());
}

} // namespace tandry
