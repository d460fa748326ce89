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
class WatcherRunner {
public:
    WatcherRunner(RoomsStorage& storage, AgentSend send, QTimeZone zone = QTimeZone::systemTimeZone());
    ~WatcherRunner();

    // Runs every enabled watcher that is due and not already running (the owner calls this every 30 s).
    void tick();
    // Runs one watcher at once, due or not, enabled or not.
    void runNow(const QString& watcherId);
    bool isRunning(const QString& watcherId) const { return running_.contains(watcherId); }

private:
    void run(const QJsonObject& watcher);
    void finish(const QString& watcherId, const QJsonObject& fields);

    RoomsStorage& storage_;
    AgentSend send_;
    QTimeZone zone_;
    QSet<QString> running_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rooms
} // namespace tandry
