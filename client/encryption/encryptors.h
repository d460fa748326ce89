#pragma once

#include "encryption/nacl_envelopes.h"
#include "encryption/random_source.h"
#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <memory>
#include <optional>

namespace tandry {

// Seals and opens batches of JSON values. Results keep the input's order, one per item; an item that does not
// open is nullopt at its own position and never affects the others. Nothing here throws.
class Encryptor {
public:
    virtual ~Encryptor() = default;
    virtual QList<QByteArray> encrypt(const QList<QJsonValue>& values) const = 0;
    virtual QList<std::optional<QJsonValue>> decrypt(const QList<QByteArray>& envelopes) const = 0;
    // The opened plaintexts as they were sealed (JSON text), for callers that read the JSON themselves;
    // nullopt where an envelope does not open. By default, the compact text of what decrypt() gives.
    virtual QList<std::optional<QByteArray>> open(const QList<QByteArray>& envelopes) const;
};

// AES-256-GCM data envelopes under a 32-byte data key.
class AES256Encryption final : public Encryptor {
    // Only create() can make one, so every instance holds a key of the right length.
    struct Checked {
        explicit Checked() = default;
    };

public:
    // nullptr when the key is not 32 bytes.
    static std::shared_ptr<AES256Encryption> create(QByteArrayView key, RandomSource random = secureRandom());

    QList<QByteArray> encrypt(const QList<QJsonValue>& values) const override;
    // nullopt when byte 0 is not 0x00, the tag does not verify, the text is empty after trimming or is not
    // JSON.
    QList<std::optional<QJsonValue>> decrypt(const QList<QByteArray>& envelopes) const override;
    QList<std::optional<QByteArray>> open(const QList<QByteArray>& envelopes) const override;

    AES256Encryption(Checked, QByteArrayView key, RandomSource random);

private:
    SecureBytes key_;
    RandomSource random_;
};

// Secretbox envelopes under a 32-byte key (the account secret, for records that have no data key).
class SecretBoxEncryption final : public Encryptor {
    // Only create() can make one, so every instance holds a key of the right length.
    struct Checked {
        explicit Checked() = default;
    };

public:
    static std::shared_ptr<SecretBoxEncryption> create(QByteArrayView key,
                                                       RandomSource random = secureRandom());

    QList<QByteArray> encrypt(const QList<QJsonValue>& values) const override;
    QList<std::optional<QJsonValue>> decrypt(const QList<QByteArray>& envelopes) const override;
    QList<std::optional<QByteArray>> open(const QList<QByteArray>& envelopes) const override;

    SecretBoxEncryption(Checked, QByteArrayView key, RandomSource random);

private:
    SecureBytes key_;
    RandomSource random_;
};

// Box envelopes of JSON values sealed to the key pair of a 32-byte seed and opened with it.
class BoxEncryption final : public Encryptor {
    // Only create() can make one, so every instance holds a key of the right length.
    struct Checked {
        explicit Checked() = default;
    };

public:
    static std::shared_ptr<BoxEncryption> create(QByteArrayView seed, RandomSource random = secureRandom());

    QList<QByteArray> encrypt(const QList<QJsonValue>& values) const override;
    QList<std::optional<QJsonValue>> decrypt(const QList<QByteArray>& envelopes) const override;
    QList<std::optional<QByteArray>> open(const QList<QByteArray>& envelopes) const override;

    BoxEncryption(Checked, BoxKeyPair keyPair, RandomSource random);

private:
    BoxKeyPair keyPair_;
    RandomSource random_;
};

// One value in and out in the text form records travel in: standard base64 of the envelope.
QString encryptToBase64(const Encryptor& encryptor, const QJsonValue& value);

// nullopt when the text is not base64 or the envelope does not open.
std::optional<QJsonValue> decryptFromBase64(const Encryptor& encryptor, QStringView text);

} // namespace tandry
