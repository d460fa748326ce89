#pragma once

#include "connection/auth_credentials.h"
#include "connection/life_guard.h"
#include "rooms/agent_relay.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tandry {

class RestClient;

namespace rooms {

// A key's value in the server's store; a missing key has no value and version -1.
struct RemoteValue {
    std::optional<QString> value;
    qint64 version = -1;
};

// A write refused because the key moved on since it was read.
class VersionConflict : public std::runtime_error {
public:
    VersionConflict()
        : std::runtime_error("version-mismatch") {}
};

// What Rooms sync needs of the server: its key-value store and the agent reply inbox. A failed read or write
// throws (a refused write throws VersionConflict), so that a failure is never taken for a missing key.
class RoomsRemote {
public:
    virtual ~RoomsRemote() = default;
    virtual QCoro::Task<RemoteValue> get(QString key) = 0;
    virtual QCoro::Task<qint64> set(QString key, QString value, qint64 version) = 0; // the new version
    virtual QCoro::Task<QList<InboxReply>> replies() = 0;                            // empty on any failure
    // Keys (with their values and versions) that start with `prefix`, at most `limit`.
    virtual QCoro::Task<QList<std::pair<QString, RemoteValue>>> list(QString prefix, int limit) = 0;
    // Deletes a key at the given version (a refused delete throws VersionConflict).
    virtual QCoro::Task<> remove(QString key, qint64 version) = 0;
};

// The server's store through the REST client (which waits out network failures itself) and the agent relay.
class ServerRoomsRemote final : public RoomsRemote {
public:
    ServerRoomsRemote(const RestClient& client, std::function<AuthCredentials()> credentials,
                      AgentRelay& relay);
    QCoro::Task<RemoteValue> get(QString key) override;
    QCoro::Task<qint64> set(QString key, QString value, qint64 version) override;
    QCoro::Task<QList<InboxReply>> replies() override;
    QCoro::Task<QList<std::pair<QString, RemoteValue>>> list(QString prefix, int limit) override;
    QCoro::Task<> remove(QString key, qint64 version) override;

private:
    const RestClient& m_client;
    std::function<AuthCredentials()> m_credentials;
    AgentRelay& m_relay;
    LifeGuard m_guard;
};

} // namespace rooms
} // namespace tandry
