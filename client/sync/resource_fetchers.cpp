// The resource fetchers: each refresh runner's one read of its resource, turned into store state.

#include "sync/resource_fetchers.h"

#include "connection/feed_client.h"
#include "connection/friends_client.h"
#include "connection/http.h"
#include "connection/rest_client.h"
#include "connection/tandry_error.h"
#include "encryption/encryption.h"
#include "encryption/server_message.h"
#include "encryption/session_list.h"
#include "store/storage.h"
#include "sync/engine_requests.h"
#include "sync/message_sender.h"
#include "sync/session_list_opening.h"
#include "sync/sync.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <stdexcept>

namespace tandry {

namespace {

constexpr int kFeedPageSize = 100;
constexpr int kFeedMaxItems = 500;
const QString kInvalidFeed = QStringLiteral("Invalid feed response format");

std::optional<QString> optionalText(const QJsonValue& value) {
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The opened keys stay in wiped memory on their way into the encryption root.
QHash<QString, std::optional<SecureBytes>> openDataKeys(const Encryption& encryption,
                                                        const QJsonArray& records, const QString& idKey,
                                                        QSet<QString>& skipped) {
    QHash<QString, std::optional<SecureBytes>> keys;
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
        auto key = encryption.decryptEncryptionKey(wrapped.toString());
        if (!key || key->size() != 32) {
            skipped.insert(id);
            continue;
        }
        keys.insert(id, std::move(key));
    }
    return keys;
}
} // namespace

ResourceFetchers::ResourceFetchers(Sync& sync, SyncServices services, MessageSender& sender)
    : m_sync(sync)
    , m_services(std::move(services))
    , m_sender(sender) {
}

std::optional<Session> ResourceFetchers::sessionFromOpened(const SessionListRecord& record,
                                                           const OpenedSessionRecord& opened) const {
    const auto encryptor = m_sync.encryption()->getSessionEncryption(opened.id);
    if (!encryptor)
        return std::nullopt;
    // What the pool opened holds when the session's encryptor is the one it used.
    const bool same =
        openedWith(opened, encryptor->encryptor(), m_sync.encryption()->getSessionDataKey(opened.id));
    const QJsonObject& fields = record.record;
    EncryptionCache& cache = *m_sync.encryption()->cache();
    Session session;
    session.record = fields;
    if (record.metadata) {
        const qint64 version = qint64(fields.value(QString::fromUtf8("metadataVersion")).toDouble());
        std::optional<QJsonValue> metadata;
        if (!same) {
            metadata = encryptor->decryptMetadata(version, *record.metadata);
        } else if (!(metadata = cache.getCachedMetadata(opened.id, version)) && opened.metadata) {
            metadata = opened.metadata;
            cache.setCachedMetadata(opened.id, version, *metadata);
        }
        if (metadata && metadata->isObject())
            session.metadata = metadata->toObject();
    }
    const qint64 stateVersion = qint64(fields.value(QString::fromUtf8("agentStateVersion")).toDouble());
    if (!same) {
        session.agentState = encryptor->decryptAgentState(stateVersion, record.agentState).toObject();
    } else if (record.agentState) {
        std::optional<QJsonValue> state = cache.getCachedAgentState(opened.id, stateVersion);
        if (!state && opened.agentState) {
            state = opened.agentState;
            cache.setCachedAgentState(opened.id, stateVersion, *state);
        }
        session.agentState = state.value_or(QJsonObject()).toObject();
    }
    session.thinking = false;
    session.thinkingAt = 0;
    const QJsonValue lastMessage = fields.value(QString::fromUtf8("lastMessage"));
    if (lastMessage.isObject())
        session.lastMessageAt = lastMessage.toObject().value(QString::fromUtf8("createdAt")).toDouble();
    return session;
}

void ResourceFetchers::sessionRemovedLocally(const QString& sessionId) {
    m_removedAt.insert(sessionId, ++m_removals);
}

QCoro::Task<> ResourceFetchers::fetchSessions() {
    if (!m_sync.credentials())
        co_return;
    // A session removed while this list is out was still in it when the server made it.
    const quint64 removalsBefore = m_removals;
    const auto removedSince = [this, removalsBefore](const QString& id) {
        return m_removedAt.value(id, 0) > removalsBefore;
    };
    const HttpResponse response = co_await engineGet(m_sync, QString::fromUtf8("/v1/sessions"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch sessions: " + std::to_string(response.status));
    // Reads can overlap (an update asks for one while the runner's is out) and their opening on the pool can
    // end in either order: a list whose opening ends after a later-come list was applied is older than what
    // the store holds, and is dropped.
    const quint64 arrival = ++m_sessionListsArrived;
    const QByteArray digest = QCryptographicHash::hash(response.body, QCryptographicHash::Blake2b_256);
    if (digest == m_appliedListDigest && m_removals == m_appliedListRemovals) {
        m_sessionListApplied = arrival;
        // Nothing to open again, but what changed here since (activity, updates, usage from messages) goes
        // back to the list's word, as applying the list again would do.
        std::vector<Session> changed;
        for (const Session& listed : m_appliedSessions) {
            if (!m_sync.storage().holdsAsApplied(listed))
                changed.push_back(listed);
        }
        if (!changed.empty())
            m_sync.applySessions(changed);
        m_services.log(QString::fromUtf8("📥 fetchSessions completed - processed %1 sessions")
                           .arg(m_appliedSessions.size()));
        co_return;
    }
    const QList<SessionListRecord> records = readSessionList(response.body);
    // Unwrapping thousands of data keys and opening their metadata takes longer than many frames: it runs on
    // Qt's thread pool over copies of the keys, and what it opened is checked against the encryptors the
    // sessions have once it is back (one known or made meanwhile with another key is opened here again).
    auto keys = std::make_shared<SessionListKeys>();
    keys->contentSecretKey = m_sync.encryption()->getContentSecretKey();
    keys->legacy = m_sync.encryption()->legacyEncryption();
    keys->unwrapped = m_unwrappedKeys;
    for (const SessionListRecord& record : records) {
        const QString id = record.record.value(QLatin1StringView("id")).toString();
        if (const auto known = m_sync.encryption()->getSessionEncryption(id))
            keys->known.insert(id, known->encryptorShared());
    }
    const std::vector<OpenedSessionRecord> opened =
        co_await whileAlive(m_sync.lifetime(), openSessionRecordsOnPool(records, std::move(keys)));
    if (arrival < m_sessionListApplied)
        co_return;
    m_sessionListApplied = arrival;
    QHash<QString, std::optional<SecureBytes>> dataKeys;
    QSet<QString> skipped;
    m_unwrappedKeys.clear();
    for (size_t i = 0; i < opened.size(); ++i) {
        const OpenedSessionRecord& record = opened[i];
        if (record.id.isEmpty() || removedSince(record.id))
            continue;
        if (record.key == OpenedSessionRecord::Key::Failed)
            skipped.insert(record.id);
        else
            dataKeys.insert(record.id, record.dataKey);
        if (record.dataKey)
            m_unwrappedKeys.insert(record.id, {*records[qsizetype(i)].dataEncryptionKey, *record.dataKey});
    }
    m_sync.encryption()->initializeSessions(dataKeys);
    std::vector<Session> sessions;
    sessions.reserve(opened.size());
    for (size_t i = 0; i < opened.size(); ++i) {
        if (skipped.contains(opened[i].id) || removedSince(opened[i].id))
            continue;
        if (auto session = sessionFromOpened(records[qsizetype(i)], opened[i]))
            sessions.push_back(std::move(*session));
    }
    m_sync.applySessions(sessions);
    m_services.log(
        QString::fromUtf8("📥 fetchSessions completed - processed %1 sessions").arg(sessions.size()));
    m_appliedListDigest = digest;
    m_appliedListRemovals = removalsBefore;
    m_appliedSessions = std::move(sessions);
    if (!skipped.isEmpty())
        m_services.log(QString::fromUtf8("🔑 Skipped %1 sessions whose key did not open").arg(skipped.size()));
}

QCoro::Task<> ResourceFetchers::fetchMachines() {
    if (!m_sync.credentials())
        co_return;
    const HttpResponse response = co_await engineGet(m_sync, QString::fromUtf8("/v1/machines"));
    if (!response.ok())
        co_return;
    const QJsonArray records = response.json().value_or(QJsonValue()).toArray();
    QSet<QString> skipped;
    m_sync.encryption()->initializeMachines(
        openDataKeys(*m_sync.encryption(), records, QString::fromUtf8("id"), skipped));
    QList<QJsonObject> machines;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        const QString id = record.value("id").toString();
        const auto encryptor = skipped.contains(id) ? nullptr : m_sync.encryption()->getMachineEncryption(id);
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
    m_sync.storage().applyMachines(machines, true);
}

QCoro::Task<> ResourceFetchers::fetchProfile() {
    if (!m_sync.credentials())
        co_return;
    const HttpResponse response = co_await engineGet(m_sync, QString::fromUtf8("/v1/account/profile"));
    if (!response.ok())
        throw std::runtime_error("Failed to fetch profile: " + std::to_string(response.status));
    m_sync.storage().applyProfile(profileParse(response.json().value_or(QJsonValue())));
}

QCoro::Task<> ResourceFetchers::fetchFriends() {
    if (!m_sync.credentials())
        co_return;
    // A list that fails its schema comes back empty; a failed request goes to the runner, which retries it.
    const QJsonArray answer =
        co_await whileAlive(m_sync.lifetime(), getFriendsList(*m_services.runnerRest, *m_sync.credentials()));
    QList<QJsonObject> friends;
    for (const auto& value : answer)
        friends.append(value.toObject());
    m_sync.storage().applyFriends(friends);
}

QCoro::Task<> ResourceFetchers::fetchFeed() {
    if (!m_sync.credentials())
        co_return;
    QSet<QString> known;
    for (const auto& item : m_sync.storage().state().feedItems)
        known.insert(item.value("id").toString());
    // Pages read forward in time from the newest item held (from the start when none is), each after the
    // last item of the one before.
    std::optional<QString> after = m_sync.storage().state().feedHead;
    QList<QJsonObject> collected;
    for (;;) {
        FeedPage page;
        // Named first: gcc 12 destroys twice a braced temporary written inside a co_await expression.
        const FeedOptions options{kFeedPageSize, std::nullopt, after};
        try {
            page = co_await whileAlive(
                m_sync.lifetime(), tandry::fetchFeed(*m_services.runnerRest, *m_sync.credentials(), options));
        } catch (const ClientError& error) {
            if (error.message() != kInvalidFeed)
                throw; // the request failed: the runner tries again
            m_services.log(QString::fromUtf8("📰 ") + error.message());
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
    const auto& users = m_sync.storage().state().users;
    for (const auto& item : std::as_const(collected)) {
        const QJsonObject body = item.value("body").toObject();
        const QString kind = body.value("kind").toString();
        if ((kind == u"friend_request" || kind == u"friend_accepted") &&
            !users.value(body.value("uid").toString()).isObject())
            continue;
        kept.append(item);
    }
    m_sync.storage().applyFeedItems(kept);
}

QCoro::Task<> ResourceFetchers::assumeUsers(QStringList userIds) {
    if (!m_sync.credentials() || userIds.isEmpty())
        co_return;
    const AuthCredentials credentials = *m_sync.credentials();
    QHash<QString, QJsonValue> found;
    for (const QString& id : userIds) {
        if (id.isEmpty() || m_sync.storage().state().users.contains(id) || found.contains(id))
            continue;
        QJsonValue profile = QJsonValue::Null;
        try {
            const auto user =
                co_await whileAlive(m_sync.lifetime(), getUserProfile(*m_services.rest, credentials, id));
            if (user)
                profile = *user;
        } catch (const std::exception&) {
        }
        found.insert(id, profile);
    }
    if (!found.isEmpty())
        m_sync.storage().applyUsers(found);
}

QCoro::Task<> ResourceFetchers::fetchMessages(QString sessionId) {
    const auto encryptor =
        m_sync.encryption() ? m_sync.encryption()->getSessionEncryption(sessionId) : nullptr;
    if (!encryptor)
        co_return;
    const HttpResponse response = co_await engineGet(
        m_sync, QString::fromUtf8("/v1/sessions/") + pathSegment(sessionId) + QString::fromUtf8("/messages"));
    if (response.status == 404) {
        // The server no longer has the session: asking again cannot help.
        m_services.log(
            QString::fromUtf8("🗑️ A session's messages are gone from the server; removing it"));
        m_sync.removeSessionLocally(sessionId);
        co_return;
    }
    if (!m_sync.encryption()->getSessionEncryption(sessionId))
        co_return; // deleted while the answer was on its way: its messages must not come back
    // Read straight from the answer's text: a long session's page is megabytes of ciphertext.
    const std::optional<QList<ServerMessage>> records = readMessagesPage(response.body);
    if (!records)
        throw std::runtime_error("Failed to fetch messages: " + std::to_string(response.status));
    auto& received = m_received[sessionId];
    QList<ServerMessage> fresh;
    for (qsizetype i = records->size() - 1; i >= 0; --i) {
        const ServerMessage& record = records->at(i);
        if (!received.contains(record.id.value_or(QString())))
            fresh.append(record);
    }
    const SessionMessages* shown = m_sync.storage().sessionMessages(sessionId);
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
        m_sender.markDelivered(sessionId, message->localId);
        if (message->message)
            normalized.push_back(std::move(*message->message));
    }
    if (unreadable)
        m_services.log(QString::fromUtf8("🔐 %1 messages of a session did not decrypt").arg(unreadable));
    // Applied even when nothing is new: a new or empty session's list counts as loaded.
    m_sync.applyMessages(sessionId, normalized);
}

} // namespace tandry
