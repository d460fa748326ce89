#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "rooms/rooms_remote.h"
#include "rooms/watcher_runner.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tandry {

class RoomsStorage;

namespace rooms {

// How documents are sealed for the server: the account secret's secretbox, as standard base64.
struct RoomsSealer {
    std::function<QString(const QJsonValue&)> seal;
    std::function<std::optional<QJsonValue>(QStringView)> open; // nullopt for a value that does not open
};

// Keeps the six synced Rooms documents in step with the server's store: a pull merges every document with
// the server's copy and writes back whatever either side lacks; a local change is pushed 700 ms after its
// last write, once the first pull has finished. Every server write carries the version read just before it;
// a refused write reads, merges and tries again, so no device's change is lost. A server value that cannot
// be read or opened is never overwritten.
class RoomsSync {
public:
    static constexpr int kPushDelayMs = 700;
    static constexpr int kWriteAttempts = 4;

    RoomsSync(RoomsStorage& storage, RoomsRemote& remote, RoomsSealer sealer, Scheduler& scheduler,
              QString deviceId);
    ~RoomsSync();

    // One pull of all six documents (none while another runs); then pushes are enabled.
    QCoro::Task<> pull();
    // Fetches the reply inbox and shows the replies this device has not shown yet.
    QCoro::Task<> drainReplyInbox();
    // Pushes one document now when it differs from what the server was last known to hold.
    QCoro::Task<> push(QString localKey);

    // Told once per key when the server holds a value this device cannot open (it is left as it is).
    void setWarning(std::function<void(const QString&)> warn) { m_warn = std::move(warn); }

    bool pushesEnabled() const { return m_pushesEnabled; }
    bool isPulling() const { return m_pulling; }
    // Pushes started and not yet finished (for tests that wait for quiet).
    int pushesInFlight() const { return m_inFlight; }
    bool pushPending() const { return !m_pushTimers.isEmpty(); }

    // Claims one run of a watcher for this device: Won when no device claimed the run due at `dueAt` before;
    // Taken when another did; Failed when the claim could not be made (the run waits for the next tick).
    QCoro::Task<ClaimAnswer> claimWatcherRun(QString watcherId, qint64 dueAt);

    // A recovered reply as a thread message (nullptr-like nullopt when nothing is left to show or the thread
    // already holds it).
    std::optional<QJsonObject> renderRecoveredReply(const QString& threadId, const QJsonObject& agent,
                                                    const QString& raw, const QString& replyId);

private:
    struct ServerRead;
    QCoro::Task<ServerRead> readServer(QString serverKey);
    // Merges one document with the server's copy and writes both sides as needed; false when it failed.
    QCoro::Task<bool> syncDocument(QString localKey, QString serverKey, bool onlyIfChanged);
    void schedulePush(const QString& localKey);

    RoomsStorage& m_storage;
    RoomsRemote& m_remote;
    RoomsSealer m_sealer;
    Scheduler& m_scheduler;
    QString m_deviceId;
    bool m_pulling = false;
    bool m_pushesEnabled = false;
    int m_inFlight = 0;
    QHash<QString, QString> m_synced; // local key -> JSON text last known to equal the server's copy
    QHash<QString, Scheduler::Handle> m_pushTimers;
    std::function<void(const QString&)> m_warn;
    QSet<QString> m_warned;
    QList<int> m_subscriptions;
    LifeGuard m_guard;
};

} // namespace rooms
} // namespace tandry
