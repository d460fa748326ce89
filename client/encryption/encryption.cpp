/*
 * Derives an account's keys from one secret and hands out the encryption objects for its sessions
 * and machines. Callers first register ids with their data keys through the initialize methods,
 * then look the objects up by id; an id that was not registered, or whose key was refused, gives a
 * null pointer. Data keys travel wrapped: they are sealed to the content public key and opened
 * with the matching secret key. Entries without a data key, and account-level values, go through
 * the legacy encryptor instead.
 */
#include "encryption/encryption.h"

#include "encryption/encoding.h"
#include "encryption/key_tree.h"

#include <QUuid>

namespace tandry {

namespace {

// Written in front of each wrapped key and required again on unwrapping, so changing it would make
// the keys already wrapped unreadable.
constexpr char kWrappedKeyVersion = 0x00;
constexpr qsizetype kAnonIdLength = 16;

} // namespace

std::unique_ptr<Encryption> Encryption::create(QByteArrayView secret, RandomSource random, Clock clock) {
    if (secret.size() != kKeyBytes)
        return nullptr;
    // The usage and path strings feed the derivation: changing either gives another key pair, and
    // data keys wrapped for the old one no longer open.
    const SecureBytes contentSeed =
        deriveKey(secret, QString::fromLatin1(contentUsage), {QStringLiteral("content")});
    auto contentKeyPair = boxKeyPairFromSeed(contentSeed.view());
    const SecureBytes analyticsKey = deriveKey(secret, QString::fromLatin1(analyticsUsage),
                                               {QStringLiteral("analytics"), QStringLiteral("id")});
    // Two hex digits per byte: the first 16 / 2 = 8 bytes of the derived key give an id of 16
    // characters.
    const QString anonID = encodeHex(analyticsKey.view().first(kAnonIdLength / 2)).toLower();
    // The random source is copied here because the next statement moves it into the instance.
    auto legacy = SecretBoxEncryption::create(secret, random);
    return std::make_unique<Encryption>(Checked(), anonID, std::move(*contentKeyPair), std::move(legacy),
                                        std::move(random), std::move(clock));
}

// The cache made here is the one that the session and machine objects created later also hold, so
// it lives as long as the last of them.
Encryption::Encryption(Checked, QString anonID, BoxKeyPair contentKeyPair,
                       std::shared_ptr<SecretBoxEncryption> legacy, RandomSource random, Clock clock)
    : anonID_(std::move(anonID))
    , contentKeyPair_(std::move(contentKeyPair))
    , legacyEncryption_(std::move(legacy))
    , random_(std::move(random))
    , cache_(std::make_shared<EncryptionCache>(std::move(clock))) {
}

std::shared_ptr<const Encryptor> Encryption::openEncryption(const std::optional<SecureBytes>& dataKey) const {
    // Ids without a data key share this single encryptor, while each call with a key builds a new
    // one.
    if (!dataKey)
        return legacyEncryption_;
    return AES256Encryption::create(dataKey->view(), random_);
}

void Encryption::initializeSessions(const QHash<QString, std::optional<SecureBytes>>& dataKeys) {
    for (auto it = dataKeys.constBegin(); it != dataKeys.constEnd(); ++it) {
        // Skipping known ids keeps the stored data key in step with the encryptor, since both are
        // written only for a new id.
        if (sessionEncryptions_.contains(it.key()))
            continue;
        auto encryptor = openEncryption(it.value());
        if (!encryptor)
            continue;
        // Stored only after the encryptor accepted the key, so a refused key leaves no trace and
        // its id can be registered again later.
        if (it.value())
            sessionDataKeys_.insert(it.key(), *it.value());
        sessionEncryptions_.insert(
            it.key(), std::make_shared<SessionEncryption>(it.key(), std::move(encryptor), cache_));
    }
}

std::shared_ptr<SessionEncryption> Encryption::getSessionEncryption(const QString& sessionId) const {
    return sessionEncryptions_.value(sessionId);
}

std::optional<SecureBytes> Encryption::getSessionDataKey(const QString& sessionId) const {
    const auto found = sessionDataKeys_.constFind(sessionId);
    // A session on the legacy encryptor has no entry here, so it gives the same nullopt as an
    // unknown id.
    if (found == sessionDataKeys_.constEnd())
        return std::nullopt;
    return *found;
}

// Drops only the references held here: a caller still holding the session object can go on using
// it. Afterwards the id counts as new and may be registered with another key.
void Encryption::removeSessionEncryption(const QString& sessionId) {
    sessionEncryptions_.remove(sessionId);
    sessionDataKeys_.remove(sessionId);
    cache_->clearSessionCache(sessionId);
}

void Encryption::initializeMachines(const QHash<QString, std::optional<SecureBytes>>& dataKeys) {
    for (auto it = dataKeys.constBegin(); it != dataKeys.constEnd(); ++it) {
        if (machineEncryptions_.contains(it.key()))
            continue;
        auto encryptor = openEncryption(it.value());
        if (!encryptor)
            continue;
        machineEncryptions_.insert(
            it.key(), std::make_shared<MachineEncryption>(it.key(), std::move(encryptor), cache_));
    }
}

std::shared_ptr<MachineEncryption> Encryption::getMachineEncryption(const QString& machineId) const {
    return machineEncryptions_.value(machineId);
}

QString Encryption::encryptRaw(const QJsonValue& value) const {
    return encryptToBase64(*legacyEncryption_, value);
}

std::optional<QJsonValue> Encryption::decryptRaw(QStringView text) const {
    return decryptFromBase64(*legacyEncryption_, text);
}

QByteArray Encryption::encryptEncryptionKey(QByteArrayView dataKey) const {
    // The content public key always has the right length, so sealing to it cannot fail.
    return QByteArray(1, kWrappedKeyVersion) +
           encryptBox(dataKey, contentKeyPair_.publicKey, random_).value();
}

std::optional<SecureBytes> Encryption::decryptEncryptionKey(QStringView text) const {
    return decryptEncryptionKey(text, contentKeyPair_.secretKey.view());
}

std::optional<SecureBytes> Encryption::decryptEncryptionKey(QStringView text,
                                                            QByteArrayView contentSecretKey) {
    const auto wrapped = decodeBase64(text);
    // The emptiness test has to come before at(0), which needs at least one byte.
    if (!wrapped || wrapped->isEmpty() || wrapped->at(0) != kWrappedKeyVersion)
        return std::nullopt;
    return decryptBox(QByteArrayView(*wrapped).sliced(1), contentSecretKey);
}

QString Encryption::generateId() const {
    QByteArray bytes = randomBytes(16, random_);
    // Only the upper four bits are replaced: a random 0xFF becomes 0x4F here, and the next line,
    // which replaces two bits, turns 0xFF into 0xBF.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

} // namespace tandry
