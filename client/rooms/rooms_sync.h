#pragma once

#include "connection/life_guard.h"
#include "connection/scheduler.h"
#include "rooms/rooms_remote.h"
#include "rooms/watcher_runner.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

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
    static constexpr int kClaimSweepLimit = 100; // claim keys looked at per pull
    // The longest sealed value pushed: the server takes request bodies up to 16 MB, the request's own JSON
    // included.
    static constexpr qsizetype kMaxServerValueLength = 16 * 1024 * 1024 - 64 * 1024;

    RoomsSync(RoomsStorage& storage, RoomsRemote& remote, RoomsSealer sealer, Scheduler& scheduler,
              QString deviceId);
    ~RoomsSync();

    // One pull of all six documents; then pushes are enabled. While one runs, a second call waits for it
    // instead of pulling again.
    QCoro::Task<> pull();
    // Fetches the reply inbox and shows the replies this device has not shown yet.
    QCoro::Task<> drainReplyInbox();
    // Pushes one document now when it differs from what the server was last known to hold.
    QCoro::Task<> push(QString localKey);

    // Told once per key when the server holds a value this device cannot open (it is left as it is).
    void setWarning(std::function<void(const QString&)> warn) { m_warn = std::move(warn); }

    // What keeps documents from syncing (one line each, for the user); told whenever the list changes.
    QStringList problems() const;
    void setProblemsChanged(std::function<void()> changed) { m_problemsChanged = std::move(changed); }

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
    // `createdAt`, when the server said it, places the message by when it was written.
    std::optional<QJsonObject> renderRecoveredReply(const QString& threadId, const QJsonObject& agent,
                                                    const QString& raw, const QString& replyId,
                                                    qint64 createdAt = 0);

private:
    struct ServerRead;
    struct PullFinished;
    ClaimAnswer heldClaim(const QJsonObject& claim, qint64 dueAt) const;
    QCoro::Task<> dropFinishedClaims();
    QCoro::Task<ServerRead> readServer(QString serverKey);
    // Merges one document with the server's copy and writes both sides as needed; false when it failed.
    QCoro::Task<bool> syncDocument(QString localKey, QString serverKey, bool onlyIfChanged);
    void schedulePush(const QString& localKey);
    void setProblem(const QString& localKey, const QString& text); // empty: solved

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
    QSet<QString> m_claimsDropped;      // watchers whose claim is gone from the server
    QHash<QString, QString> m_problems; // local key -> what keeps it from syncing
    std::function<void()> m_problemsChanged;
    QList<int> m_subscriptions;
    std::vector<std::coroutine_handle<>> m_pullWaiters; // callers of pull() waiting for the one that runs
    LifeGuard m_guard;
};

} // namespace rooms
} // namespace tandry
