#pragma once

#include "encryption/encryption_cache.h"
#include "encryption/encryptors.h"

#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace tandry {

// Seals and opens one machine's metadata, daemon state and remote-call payloads. Never throws.
class MachineEncryption {
public:
    MachineEncryption(QString machineId, std::shared_ptr<const Encryptor> encryptor,
                      std::shared_ptr<EncryptionCache> cache);

    const QString& machineId() const { return machineId_; }

    QString encryptRaw(const QJsonValue& value) const;
    std::optional<QJsonValue> decryptRaw(QStringView text) const;

    // Metadata valid under MachineMetadataSchema, or nullopt. Only successes are cached.
    std::optional<QJsonValue> decryptMetadata(qint64 version, QStringView text) const;

    // The opened value unchanged, or null; a failure is cached too, so a version that did not open is not
    // opened again. No text gives null without touching the cache.
    QJsonValue decryptDaemonState(qint64 version, const std::optional<QString>& text) const;

private:
    QString machineId_;
    std::shared_ptr<const Encryptor> encryptor_;
    std::shared_ptr<EncryptionCache> cache_;
};

} // namespace tandry
