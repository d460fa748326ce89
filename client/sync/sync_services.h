#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace tandry {

class RestClient;

// What the engine's parts share beside Sync's public interface: its REST clients and its log.
struct SyncServices {
    const RestClient* rest = nullptr;       // calls a caller waits for: failures are retried inside
    const RestClient* runnerRest = nullptr; // a refresh runner's reads: one attempt; the runner retries
    std::function<void(const QString&)> log;
    std::function<qint64()> now; // ms since the epoch
};

} // namespace tandry
