/*
 * Adapts the server's key-value store and the agent relay to the interface Rooms sync works
 * against. Each store call takes a life token and the current credentials before its request goes
 * out, then checks the token before handing a result back, so a call whose owner has ended goes no
 * further. Writes and deletes also turn a version mismatch into VersionConflict, which lets the
 * caller tell a lost race from other failures.
 */
#include "rooms/rooms_remote.h"

#include "connection/kv_client.h"
#include "connection/tandry_error.h"

namespace tandry::rooms {

ServerRoomsRemote::ServerRoomsRemote(const RestClient& client, std::function<AuthCredentials()> credentials,
                                     AgentRelay& relay)
    : m_client(client)
    , m_credentials(std::move(credentials))
    , m_relay(relay) {
}

QCoro::Task<RemoteValue> ServerRoomsRemote::get(QString key) {
    const LifeGuard::Token token = m_guard.token();
    const AuthCredentials credentials = m_credentials();
    const std::optional<KvEntry> entry = co_await kvGet(m_client, credentials, key);
    co_await stayAlive(token);
    if (!entry)
        co_return RemoteValue{};
    co_return RemoteValue{entry->value, entry->version};
}

QCoro::Task<qint64> ServerRoomsRemote::set(QString key, QString value, qint64 version) {
    const LifeGuard::Token token = m_guard.token();
    const AuthCredentials credentials = m_credentials();
    // Declared outside the try so that it outlives it; the catch rethrows on both paths, so this
    // -1 is not a failure code.
    qint64 written = -1;
    try {
        written = co_await kvSet(m_client, credentials, key, value, version);
    } catch (const ClientError& error) { // a refusal is the server's answer, not a link failure
        // The refusal is recognised by its message text, so this literal must stay in step with
        // the server's wording.
        if (error.message().contains(QLatin1String("version-mismatch")))
            throw VersionConflict();
        throw;
    }
    co_await stayAlive(token);
    co_return written;
}

QCoro::Task<QList<InboxReply>> ServerRoomsRemote::replies() {
    const LifeGuard::Token token = m_guard.token();
    // No credentials are passed, since the relay was built with its own source of them.
    QList<InboxReply> out = co_await m_relay.replies();
    co_await stayAlive(token);
    co_return out;
}

QCoro::Task<QList<std::pair<QString, RemoteValue>>> ServerRoomsRemote::list(QString prefix, int limit) {
    const LifeGuard::Token token = m_guard.token();
    const AuthCredentials credentials = m_credentials();
    const QList<KvEntry> entries = co_await kvGetByPrefix(m_client, credentials, prefix, limit);
    co_await stayAlive(token);
    QList<std::pair<QString, RemoteValue>> out;
    for (const KvEntry& entry : entries)
        out.append({entry.key, RemoteValue{entry.value, entry.version}});
    co_return out;
}

QCoro::Task<> ServerRoomsRemote::remove(QString key, qint64 version) {
    const LifeGuard::Token token = m_guard.token();
    const AuthCredentials credentials = m_credentials();
    try {
        co_await kvDelete(m_client, credentials, key, version);
    } catch (const ClientError& error) {
        // Same translation as in set(); other errors pass through unchanged.
        if (error.message().contains(QLatin1String("version-mismatch")))
            throw VersionConflict();
        throw;
    }
    co_await stayAlive(token);
}

} // namespace tandry::rooms
