/*
 * Opens and seals one machine's values with a shared encryptor, keeping opened metadata and daemon
 * state in a shared cache under machine id and version. The raw calls bypass that cache.
 */
#include "encryption/machine_encryption.h"

#include "encryption/record_schemas.h"

namespace tandry {

MachineEncryption::MachineEncryption(QString machineId, std::shared_ptr<const Encryptor> encryptor,
                                     std::shared_ptr<EncryptionCache> cache)
    : machineId_(std::move(machineId))
    , encryptor_(std::move(encryptor))
    , cache_(std::move(cache)) {
}

QString MachineEncryption::encryptRaw(const QJsonValue& value) const {
    return encryptToBase64(*encryptor_, value);
}

std::optional<QJsonValue> MachineEncryption::decryptRaw(QStringView text) const {
    return decryptFromBase64(*encryptor_, text);
}

std::optional<QJsonValue> MachineEncryption::decryptMetadata(qint64 version, QStringView text) const {
    // A hit returns before text is looked at, so a given version must always stand for the same
    // content.
    if (auto cached = cache_->getCachedMachineMetadata(machineId_, version))
        return cached;
    const auto opened = decryptFromBase64(*encryptor_, text);
    if (!opened)
        return std::nullopt;
    // The schema's output, not the raw opened value, is both cached and returned, so hits and
    // first reads agree.
    auto metadata = MachineMetadataSchema().safeParse(*opened).value;
    if (metadata)
        cache_->setCachedMachineMetadata(machineId_, version, *metadata);
    return metadata;
}

QJsonValue MachineEncryption::decryptDaemonState(qint64 version, const std::optional<QString>& text) const {
    if (!text)
        return QJsonValue::Null;
    if (auto cached = cache_->getCachedDaemonState(machineId_, version))
        return *cached;
    // A failed open becomes JSON null here, before the cache write, and looks the same to the
    // caller as a stored null.
    const QJsonValue state = decryptFromBase64(*encryptor_, *text).value_or(QJsonValue(QJsonValue::Null));
    cache_->setCachedDaemonState(machineId_, version, state);
    return state;
}

} // namespace tandry
