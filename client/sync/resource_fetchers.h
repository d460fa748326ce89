#pragma once

#include "store/session.h"
#include "sync/session_list_opening.h"
#include "sync/sync_services.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace tandry {

class MessageSender;
struct OpenedSessionRecord;
struct SessionListRecord;
class Sync;

// Each refresh runner's read of one resource (sessions, machines, profile, friends, the feed, a session's
// messages) and its turning into store state. A read that fails throws, and its runner tries again.
class ResourceFetchers {
public:
    ResourceFetchers(Sync& sync, SyncServices services, MessageSender& sender);

    QCoro::Task<> fetchSessions();
    QCoro::Task<> fetchMachines();
    QCoro::Task<> fetchProfile();
    QCoro::Task<> fetchFriends();
    // Pages forward in time from the newest item held; friend items whose author is unknown are left out.
    QCoro::Task<> fetchFeed();
    // Applies the messages not received yet; a 404 removes the session locally.
    QCoro::Task<> fetchMessages(QString sessionId);
    // Looks up the profiles of users the store does not know yet (a failed one counts as unknown).
    QCoro::Task<> assumeUsers(QStringList userIds);

    // A session removed here (deleted, or gone from the server): a list asked for before that must not bring
    // it back.
    void sessionRemovedLocally(const QString& sessionId);

    // The ids of a session's messages already applied, from fetches and realtime updates.
    QSet<QString>& received(const QString& sessionId) { return m_received[sessionId]; }

private:
    // A record of the list as a session (nullopt without an encryptor), with what the pool opened of it when
    // that still holds.
    std::optional<Session> sessionFromOpened(const SessionListRecord& record,
                                             const OpenedSessionRecord& opened) const;

    Sync& m_sync;
    SyncServices m_services;
    MessageSender& m_sender;
    QHash<QString, QSet<QString>> m_received;
    // Lists of sessions in the order their answers came, and the latest of them applied.
    quint64 m_sessionListsArrived = 0;
    quint64 m_sessionListApplied = 0;
    // The data keys the last applied list opened, so that the next list does not unseal them again.
    QHash<QString, UnwrappedDataKey> m_unwrappedKeys;
    // Sessions removed here, each by the count of removals when it went.
    quint64 m_removals = 0;
    QHash<QString, quint64> m_removedAt;
    // The last applied list's answer by its digest, the count of removals when it was asked for, and the
    // sessions it gave: the same answer again, with nothing removed here since (the list read anew as the
    // channel connects), is not opened again; only the sessions changed here since are put back.
    QByteArray m_appliedListDigest;
    quint64 m_appliedListRemovals = 0;
    std::vector<Session> m_appliedSessions;
};

} // namespace tandry
