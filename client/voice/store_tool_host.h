/*
 * Declares the adapter that lets the voice tools work on the real store and sync engine through
 * the ToolHost interface.
 */
#pragma once

#include "voice/client_tools.h"

#include <functional>

namespace tandry {
class Storage;
class Sync;
} // namespace tandry

namespace tandry::voice {

// The tools' view of the store, acting through the sync engine.
class StoreToolHost : public ToolHost {
public:
    StoreToolHost(Storage& storage, Sync& sync, std::function<void(bool allowed)> permissionAnswered = {});

    std::optional<Session> session(const QString& id) const override;
    std::vector<Session> activeSessions() const override;
    QList<MessagePtr> messages(const QString& sessionId) const override;
    QCoro::Task<> sendMessage(QString sessionId, QString text) override;
    QCoro::Task<> answerPermission(QString sessionId, QString requestId, bool allow) override;
    void recordPermissionResponse(bool allowed) override;

private:
    // Held by reference and not owned, so the store and the sync engine must outlive this host and
    // its running tasks.
    Storage& m_storage;
    Sync& m_sync;
    // May be empty, as it is by default.
    std::function<void(bool)> m_permissionAnswered;
};

} // namespace tandry::voice
