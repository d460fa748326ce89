#pragma once

#include "encryption/encryptors.h"
#include "encryption/secure_bytes.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace tandry {

// Seals and opens one artifact's header and body under its own data key. Never throws.
class ArtifactEncryption {
    // Only create() can make one, so every instance holds a key of the right length.
    struct Checked {
        explicit Checked() = default;
    };

public:
    // nullptr when the key is not 32 bytes.
    static std::unique_ptr<ArtifactEncryption> create(QByteArrayView dataKey,
                                                      RandomSource random = secureRandom());

    // 32 secure random bytes: the data key of a new artifact.
    static SecureBytes generateDataEncryptionKey(const RandomSource& random = secureRandom());

    QString encryptHeader(const QJsonObject& header) const;
    QString encryptBody(const QJsonObject& body) const;

    // {title: text or null, sessions, draft} with members absent from the header left absent; nullopt when
    // the text does not open or holds no object.
    std::optional<QJsonObject> decryptHeader(QStringView text) const;

    // {body: text or null}; nullopt when the text does not open or holds no object.
    std::optional<QJsonObject> decryptBody(QStringView text) const;

    ArtifactEncryption(Checked, std::shared_ptr<const Encryptor> encryptor);

private:
    std::shared_ptr<const Encryptor> encryptor_;
};

} // namespace tandry
