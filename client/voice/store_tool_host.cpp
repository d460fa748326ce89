/*
 * Answers the voice tools' questions from the local store and sends their actions through the sync
 * engine. Reads return at once from what is held in memory, while sending and permission answers
 * are awaited.
 */
#include "voice/store_tool_host.h"

#include "store/storage.h"
#include "sync/operations.h"
#include "sync/sync.h"

namespace tandry::voice {

StoreToolHost::StoreToolHost(Storage& storage, Sync& sync, std::function<void(bool)> permissionAnswered)
    : m_storage(storage)
    , m_sync(sync)
    , m_permissionAnswered(std::move(permissionAnswered)) {
}

std::optional<Session> StoreToolHost::session(const QString& id) const {
    const auto found = m_storage.state().sessions.constFind(id);
    // An unknown id gives nothing; a known one is returned as a copy, separate from the store's
    // entry.
    if (found == m_storage.state().sessions.constEnd())
        return std::nullopt;
    return *found;
}

std::vector<Session> StoreToolHost::activeSessions() const {
    return m_storage.getActiveSessions();
}

QList<MessagePtr> StoreToolHost::messages(const QString& sessionId) const {
    const SessionMessages* held = m_storage.sessionMessages(sessionId);
    // A session with no held messages looks the same as an empty one to the caller.
    return held ? held->messages.items() : QList<MessagePtr>();
}

QCoro::Task<> StoreToolHost::sendMessage(QString sessionId, QString text) {
    co_await m_sync.sendMessage(std::move(sessionId), std::move(text));
}

QCoro::Task<> StoreToolHost::answerPermission(QString sessionId, QString requestId, bool allow) {
    if (allow)
        co_await sessionAllow(m_sync, std::move(sessionId), std::move(requestId));
    else
        co_await sessionDeny(m_sync, std::move(sessionId), std::move(requestId));
}

void StoreToolHost::recordPermissionResponse(bool allowed) {
    // The callback is optional; without one the answer is not reported.
    if (m_permissionAnswered)
        m_permissionAnswered(allowed);
}

} // namespace tandry::voice
