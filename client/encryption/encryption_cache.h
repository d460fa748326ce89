#pragma once

#include "encryption/decrypted_message.h"
#include "encryption/lru_map.h"

#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

namespace tandry {

// Milliseconds since the epoch; injectable so that eviction order can be tested without waiting.
using Clock = std::function<qint64()>;
const Clock& systemClock();

// Decrypted and validated records, so that a record the server repeats is opened only once. Session and
// machine entries are keyed by id and version; messages by message id.
class EncryptionCache {
public:
    static constexpr qsizetype maxAgentStates = 1000;
    static constexpr qsizetype maxMetadata = 1000;
    static constexpr qsizetype maxMessages = 1000;
    static constexpr qsizetype maxMachineMetadata = 500;
    static constexpr qsizetype maxDaemonStates = 500;

    explicit EncryptionCache(Clock clock = systemClock());

    std::optional<QJsonValue> getCachedAgentState(const QString& sessionId, qint64 version);
    void setCachedAgentState(const QString& sessionId, qint64 version, const QJsonValue& data);

    std::optional<QJsonValue> getCachedMetadata(const QString& sessionId, qint64 version);
    void setCachedMetadata(const QString& sessionId, qint64 version, const QJsonValue& data);

    std::optional<DecryptedMessage> getCachedMessage(const QString& messageId);
    void setCachedMessage(const QString& messageId, const DecryptedMessage& data);

    std::optional<QJsonValue> getCachedMachineMetadata(const QString& machineId, qint64 version);
    void setCachedMachineMetadata(const QString& machineId, qint64 version, const QJsonValue& data);

    // A cached null is a hit: it says this version did not open.
    std::optional<QJsonValue> getCachedDaemonState(const QString& machineId, qint64 version);
    void setCachedDaemonState(const QString& machineId, qint64 version, const QJsonValue& data);

    // Drops the session's agent states and metadata of every version (its messages stay).
    void clearSessionCache(const QString& sessionId);

    const LruMap<QJsonValue>& agentStates() const { return agentStateCache_; }
    const LruMap<QJsonValue>& metadata() const { return metadataCache_; }
    const LruMap<DecryptedMessage>& messages() const { return messageCache_; }
    const LruMap<QJsonValue>& machineMetadata() const { return machineMetadataCache_; }
    const LruMap<QJsonValue>& daemonStates() const { return daemonStateCache_; }

private:
    Clock clock_;
    LruMap<QJsonValue> agentStateCache_{maxAgentStates};
    LruMap<QJsonValue> metadataCache_{maxMetadata};
    LruMap<DecryptedMessage> messageCache_{maxMessages};
    LruMap<QJsonValue> machineMetadataCache_{maxMachineMetadata};
    LruMap<QJsonValue> daemonStateCache_{maxDaemonStates};
};

} // namespace tandry
