#pragma once

#include "rooms/dispatch.h"

#include <QSet>
#include <QTimeZone>

#include <memory>

namespace tandry {

class RoomsStorage;

namespace rooms {

// Runs watchers on this device: each run sends the watcher's prompt to its agent and posts the answer into
// the watcher's thread. A watcher never runs twice at once here; its next run is stored before sending.
// What a claim of one due watcher run came to.
enum class ClaimAnswer { Won, Taken, Failed };

class WatcherRunner {
public:
    static constexpr qint64 kFinishedOnceKeepMs = 24 * 60 * 60 * 1000;

    WatcherRunner(RoomsStorage& storage, AgentSend send, QTimeZone zone = QTimeZone::systemTimeZone());
    ~WatcherRunner();

    // Decides whether this device may take a due run: Won only when no other device took it; Taken when one
    // did (this copy then moves past that run); Failed when no claim could be made (the run waits for the
    // next tick). The answer may come later; without a claim every due run is taken here.
    using ClaimRun =
        std::function<void(const QJsonObject& watcher, std::function<void(ClaimAnswer)> decided)>;
    void setClaim(ClaimRun claim) { claim_ = std::move(claim); }

    // Runs every enabled watcher that is due and not already running (the owner calls this every 30 s), and
    // removes one-time watchers that ran more than a day ago.
    void tick();
    // Runs one watcher at once, due or not, enabled or not.
    void runNow(const QString& watcherId);
    bool isRunning(const QString& watcherId) const { return running_.contains(watcherId); }

private:
    void run(const QJsonObject& watcher);
    void finish(const QString& watcherId, const QJsonObject& fields);
    void passTakenRun(QJsonObject watcher, qint64 dueAt);

    RoomsStorage& storage_;
    AgentSend send_;
    QTimeZone zone_;
    ClaimRun claim_;
    QSet<QString> running_;
    QSet<QString> claiming_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rooms
} // namespace tandry
