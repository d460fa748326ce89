#pragma once

#include "encryption/normalized_message.h"
#include "sync/activity_accumulator.h"
#include "sync/waiters.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <deque>
#include <functional>

namespace tandry {

class ArtifactSync;
class MessageSender;
class OpenSessionRefresher;
class ResourceFetchers;
class Sync;
class TaskSync;

// Applies the channel's realtime updates one after another in arrival order, each finished before the next
// starts (a fetch one of them needs is waited for only so long); and its ephemeral events (activity, gathered
// per session, and machine activity).
class UpdateApplier {
public:
    // The engine's parts that updates reach into.
    struct Parts {
        ResourceFetchers& fetchers;
        MessageSender& sender;
        ArtifactSync& artifacts;
        TaskSync& tasks;
        OpenSessionRefresher& openSession;
    };

    UpdateApplier(Sync& sync, Parts parts, std::function<void(const QString&)> log);

    void handleUpdate(const QJsonValue& payload);
    void handleEphemeralUpdate(const QJsonValue& payload);
    // Resolves once every update received so far has been applied.
    QCoro::Task<> awaitUpdates();

private:
    QCoro::Task<> drainUpdates();
    // Awaits `work` for at most `ms` (it goes on in the background after that); true when it ended in time.
    QCoro::Task<bool> awaitBounded(QCoro::Task<> work, int ms);
    QCoro::Task<> applyUpdate(QJsonObject container);
    QCoro::Task<> onNewMessage(QJsonObject body, double seq, double createdAt);
    void onUpdateSession(const QJsonObject& body, double seq, double createdAt);
    void onUpdateAccount(const QJsonObject& body, double createdAt);
    void onUpdateMachine(const QJsonObject& body, double seq, double createdAt);
    QCoro::Task<> onNewFeedPost(QJsonObject body);
    void notifyInBackground(const QString& sessionId, const NormalizedMessage& message);
    void flushActivityUpdates(const ActivityUpdateAccumulator::Batch& batch);

    Sync& m_sync;
    Parts m_parts;
    std::function<void(const QString&)> m_log;
    std::deque<QJsonValue> m_updates;
    bool m_applyingUpdates = false;
    Waiters m_updatesDrained;
    ActivityUpdateAccumulator m_activity;
};

} // namespace tandry
