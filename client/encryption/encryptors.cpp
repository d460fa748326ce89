#include "encryption/encryptors.h"

#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/json_text.h"

namespace tandry {

namespace {

// Each encryptor is only built around a key of the right length, so sealing cannot fail here.
QByteArray sealed(std::optional<QByteArray> envelope) {
    Q_ASSERT(envelope.has_value());
    return envelope.value_or(QByteArray());
}

} // namespace

AES256Encryption::AES256Encryption(QByteArrayView key, RandomSource random)
    : key_(key)
    , random_(std::move(random)) {
}

std::shared_ptr<AES256Encryption> AES256Encryption::create(QByteArrayView key, RandomSource random) {
    if (key.size() != kKeyBytes)
        return nullptr;
    return std::make_shared<AES256Encryption>(key, std::move(random));
}

QList<QByteArray> AES256Encryption::encrypt(const QList<QJsonValue>& values) const {
    QList<QByteArray> out;
    out.reserve(values.size());
    for (const QJsonValue& value : values)
        out.append(sealed(sealAesEnvelope(jsonPlaintext(value), key_.view(), random_)));
    return out;
}

QList<std::optional<QJsonValue>> AES256Encryption::decrypt(const QList<QByteArray>& envelopes) const {
    QList<std::optional<QJsonValue>> out;
    out.reserve(envelopes.size());
    for (const QByteArray& envelope : envelopes) {
        const auto plaintext = openAesEnvelope(envelope, key_.view());
        out.append(plaintext ? parseJsonPlaintext(*plaintext) : std::nullopt);
    }
    return out;
}

SecretBoxEncryption::SecretBoxEncryption(QByteArrayView key, RandomSource random)
    : key_(key)
    , random_(std::move(random)) {
}

std::shared_ptr<SecretBoxEncryption> SecretBoxEncryption::create(QByteArrayView key, RandomSource random) {
    if (key.size() != kKeyBytes)
        return nullptr;
    return std::make_shared<SecretBoxEncryption>(key, std::move(random));
}

QList<QByteArray> SecretBoxEncryption::encrypt(const QList<QJsonValue>& values) const {
    QList<QByteArray> out;
    out.reserve(values.size());
    for (const QJsonValue& value : values)
        out.append(sealed(encryptSecretBox(value, key_.view(), random_)));
    return out;
}

QList<std::optional<QJsonValue>> SecretBoxEncryption::decrypt(const QList<QByteArray>& envelopes) const {
    QList<std::optional<QJsonValue>> out;
    out.reserve(envelopes.size());
    for (const QByteArray& envelope : envelopes)
        out.append(decryptSecretBox(envelope, key_.view()));
    return out;
}

BoxEncryption::BoxEncryption(BoxKeyPair keyPair, RandomSource random)
    : keyPair_(std::move(keyPair))
    , random_(std::move(random)) {
}

std::shared_ptr<BoxEncryption> BoxEncryption::create(QByteArrayView seed, RandomSource random) {
    auto keyPair = boxKeyPairFromSeed(seed);
    if (!keyPair)
        return nullptr;
    return std::make_shared<BoxEncryption>(std::move(*keyPair), std::move(random));
}

QList<QByteArray> BoxEncryption::encrypt(const QList<QJsonValue>& values) const {
    QList<QByteArray> out;
    out.reserve(values.size());
    for (const QJsonValue& value : values)
        out.append(sealed(encryptBox(jsonPlaintext(value), keyPair_.publicKey, random_)));
    return out;
}

QList<std::optional<QJsonValue>> BoxEncryption::decrypt(const QList<QByteArray>& envelopes) const {
    QList<std::optional<QJsonValue>> out;
    out.reserve(envelopes.size());
    for (const QByteArray& envelope : envelopes) {
        const auto plaintext = decryptBox(envelope, keyPair_.secretKey.view());
        out.append(plaintext ? parseJsonPlaintext(*plaintext) : std::nullopt);
    }
    return out;
}

QString encryptToBase64(const Encryptor& encryptor, const QJsonValue& value) {
    return encodeBase64(encryptor.encrypt({value}).value(0));
}

std::optional<QJsonValue> decryptFromBase64(const Encryptor& encryptor, QStringView text) {
    const auto envelope = decodeBase64(text);
    if (!envelope)
        return std::nullopt;
    return encryptor.decrypt({*envelope}).value(0);
}

} // namespace tandry
