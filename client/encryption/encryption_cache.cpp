/*
 * Keeps decrypted session, machine and message values in memory, with a separate map for each
 * kind. Session and machine values are stored under id and version together, so asking for a newer
 * version does not return an older value. The clock given at construction is read on each lookup
 * and each store, and its time is passed to the map along with the key.
 */
#include "encryption/encryption_cache.h"

#include <QDateTime>

namespace tandry {

namespace {

// Id "s1" at version 3 becomes "s1:3"; clearSessionCache relies on the id coming first and the
// colon following it.
QString versionKey(const QString& id, qint64 version) {
    return id + u':' + QString::number(version);
}

} // namespace

const Clock& systemClock() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const Clock clock = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    return clock;
}

EncryptionCache::EncryptionCache(Clock clock)
    : clock_(std::move(clock)) {
}

std::optional<QJsonValue> EncryptionCache::getCachedAgentState(const QString& sessionId, qint64 version) {
    return agentStateCache_.get(versionKey(sessionId, version), clock_());
}

void EncryptionCache::setCachedAgentState(const QString& sessionId, qint64 version, const QJsonValue& data) {
    agentStateCache_.set(versionKey(sessionId, version), data, clock_());
}

std::optional<QJsonValue> EncryptionCache::getCachedMetadata(const QString& sessionId, qint64 version) {
    return metadataCache_.get(versionKey(sessionId, version), clock_());
}

void EncryptionCache::setCachedMetadata(const QString& sessionId, qint64 version, const QJsonValue& data) {
    metadataCache_.set(versionKey(sessionId, version), data, clock_());
}

// The key holds no version, so a lookup cannot tell a changed message from the one stored under
// the same id.
std::optional<DecryptedMessage> EncryptionCache::getCachedMessage(const QString& messageId) {
    return messageCache_.get(messageId, clock_());
}

void EncryptionCache::setCachedMessage(const QString& messageId, const DecryptedMessage& data) {
    messageCache_.set(messageId, data, clock_());
}

std::optional<QJsonValue> EncryptionCache::getCachedMachineMetadata(const QString& machineId,
                                                                    qint64 version) {
    return machineMetadataCache_.get(versionKey(machineId, version), clock_());
}

void EncryptionCache::setCachedMachineMetadata(const QString& machineId, qint64 version,
                                               const QJsonValue& data) {
    machineMetadataCache_.set(versionKey(machineId, version), data, clock_());
}

std::optional<QJsonValue> EncryptionCache::getCachedDaemonState(const QString& machineId, qint64 version) {
    return daemonStateCache_.get(versionKey(machineId, version), clock_());
}

void EncryptionCache::setCachedDaemonState(const QString& machineId, qint64 version, const QJsonValue& data) {
    daemonStateCache_.set(versionKey(machineId, version), data, clock_());
}

void EncryptionCache::clearSessionCache(const QString& sessionId) {
    // The colon ends the id: "s1:" matches "s1:3" and every other version of s1, but not "s12:3".
    // Messages are out of reach here, as their keys do not carry the session id.
    const QString prefix = sessionId + u':';
    agentStateCache_.removeWithPrefix(prefix);
    metadataCache_.removeWithPrefix(prefix);
}

} // namespace tandry
