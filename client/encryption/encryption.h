#pragma once

#include "encryption/encryption_cache.h"
#include "encryption/encryptors.h"
#include "encryption/machine_encryption.h"
#include "encryption/nacl_envelopes.h"
#include "encryption/random_source.h"
#include "encryption/secure_bytes.h"
#include "encryption/session_encryption.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace tandry {

// The account's encryption root: the content key pair derived from the account secret, the legacy secretbox
// encryptor keyed by the secret itself, one encryptor per session and machine, the sessions' data keys and
// the shared cache. Everything here is synchronous. Key bytes are wiped when the root is destroyed.
class Encryption {
    // Only create() can make one, so every instance derives from a 32-byte secret.
    struct Checked {
        explicit Checked() = default;
    };

public:
    static constexpr auto contentUsage = "Sunvel EnCoder";
    static constexpr auto analyticsUsage = "Sunvel Coder";

    // nullptr unless the secret is exactly 32 bytes.
    static std::unique_ptr<Encryption> create(QByteArrayView secret, RandomSource random = secureRandom(),
                                              Clock clock = systemClock());

    const QString& anonID() const { return anonID_; }
    const QByteArray& contentDataKey() const { return contentKeyPair_.publicKey; }
    const SecureBytes& getContentSecretKey() const { return contentKeyPair_.secretKey; }
    const std::shared_ptr<SecretBoxEncryption>& legacyEncryption() const { return legacyEncryption_; }
    const std::shared_ptr<EncryptionCache>& cache() const { return cache_; }

    // An AES encryptor over the data key, or the legacy encryptor when there is none; nullptr for a data key
    // that is not 32 bytes.
    std::shared_ptr<const Encryptor> openEncryption(const std::optional<SecureBytes>& dataKey) const;

    // Creates the encryptor of every id not known yet; known ids keep their first encryptor whatever key they
    // now come with. An id whose data key is not 32 bytes gets no encryptor (it is skipped like a key that
    // does not unwrap).
    void initializeSessions(const QHash<QString, std::optional<SecureBytes>>& dataKeys);
    std::shared_ptr<SessionEncryption> getSessionEncryption(const QString& sessionId) const;
    std::optional<SecureBytes> getSessionDataKey(const QString& sessionId) const;
    // Forgets the session's encryptor and data key and its cached agent states and metadata (not its
    // messages).
    void removeSessionEncryption(const QString& sessionId);

    void initializeMachines(const QHash<QString, std::optional<SecureBytes>>& dataKeys);
    std::shared_ptr<MachineEncryption> getMachineEncryption(const QString& machineId) const;

    // Account-level values (settings, key-value store values) in the legacy secretbox, as standard base64.
    QString encryptRaw(const QJsonValue& value) const;
    std::optional<QJsonValue> decryptRaw(QStringView text) const;

    // 0x00 followed by a box envelope of the data key sealed to the content public key: 105 bytes.
    QByteArray encryptEncryptionKey(QByteArrayView dataKey) const;
    // The unwrapped bytes as they come out of the box (length unchecked), in wiped memory; nullopt for text
    // that is not base64, a version byte other than 0x00 or a box that does not open.
    std::optional<SecureBytes> decryptEncryptionKey(QStringView text) const;
    // The same with the content secret key given: safe on any thread with a copy of the key.
    static std::optional<SecureBytes> decryptEncryptionKey(QStringView text, QByteArrayView contentSecretKey);

    // A random version-4 UUID in lower case.
    QString generateId() const;

    Encryption(Checked, QString anonID, BoxKeyPair contentKeyPair,
               std::shared_ptr<SecretBoxEncryption> legacy, RandomSource random, Clock clock);

private:
    QString anonID_;
    BoxKeyPair contentKeyPair_;
    std::shared_ptr<SecretBoxEncryption> legacyEncryption_;
    RandomSource random_;
    std::shared_ptr<EncryptionCache> cache_;
    QHash<QString, std::shared_ptr<SessionEncryption>> sessionEncryptions_;
    QHash<QString, SecureBytes> sessionDataKeys_;
    QHash<QString, std::shared_ptr<MachineEncryption>> machineEncryptions_;
};

} // namespace tandry
