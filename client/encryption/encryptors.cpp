/*
 * Turns lists of JSON values into sealed envelopes and back under three schemes: a 32-byte AES
 * key, a 32-byte secretbox key, or a key pair derived from a seed. Each override passes a callback
 * for one item to sealEach or openEach, which run it over the list in order. decrypt() parses the
 * opened text, while the open() overrides return it unparsed. Instances come from create(), which
 * gives nullptr for a key it cannot use.
 */
#include "encryption/encryptors.h"

#include "encryption/aes_gcm.h"
#include "encryption/encoding.h"
#include "encryption/json_text.h"

namespace tandry {

namespace {

// Each encryptor is only built around a key of the right length, so sealing cannot fail here.
template <typename Seal> QList<QByteArray> sealEach(const QList<QJsonValue>& values, Seal seal) {
    QList<QByteArray> out;
    out.reserve(values.size());
    for (const QJsonValue& value : values) {
        std::optional<QByteArray> envelope = seal(value);
        // The assertion is compiled out of release builds; there an empty array would fill the
        // slot, so results still line up with the inputs.
        Q_ASSERT(envelope.has_value());
        out.append(envelope.value_or(QByteArray()));
    }
    return out;
}

template <typename Open> auto openEach(const QList<QByteArray>& envelopes, Open open) {
    // The element type is whatever the callback returns. envelopes.first() stands only inside
    // decltype and is not evaluated, so an empty list is fine and gives an empty result.
    QList<decltype(open(envelopes.first()))> out;
    out.reserve(envelopes.size());
    for (const QByteArray& envelope : envelopes)
        out.append(open(envelope));
    return out;
}

std::optional<QJsonValue> parsedOrNull(const std::optional<QByteArray>& plaintext) {
    return plaintext ? parseJsonPlaintext(*plaintext) : std::nullopt;
}

} // namespace

// Writes the parsed values out again, so the spacing of the sealed text is lost, and an envelope
// that opens to something other than JSON gives nullopt. The three encryptors below override this
// and do neither.
QList<std::optional<QByteArray>> Encryptor::open(const QList<QByteArray>& envelopes) const {
    QList<std::optional<QByteArray>> out;
    out.reserve(envelopes.size());
    for (const std::optional<QJsonValue>& value : decrypt(envelopes))
        out.append(value ? std::optional(jsonPlaintext(*value)) : std::nullopt);
    return out;
}

AES256Encryption::AES256Encryption(Checked, QByteArrayView key, RandomSource random)
    : key_(key)
    , random_(std::move(random)) {
}

std::shared_ptr<AES256Encryption> AES256Encryption::create(QByteArrayView key, RandomSource random) {
    if (key.size() != kKeyBytes)
        return nullptr;
    // std::make_shared needs a public constructor; the private Checked tag is what keeps other
    // code from calling it past the length check.
    return std::make_shared<AES256Encryption>(Checked(), key, std::move(random));
}

QList<QByteArray> AES256Encryption::encrypt(const QList<QJsonValue>& values) const {
    return sealEach(values, [this](const QJsonValue& value) {
        return sealAesEnvelope(jsonPlaintext(value), key_.view(), random_);
    });
}

QList<std::optional<QJsonValue>> AES256Encryption::decrypt(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes, [this](const QByteArray& envelope) {
        return parsedOrNull(openAesEnvelope(envelope, key_.view()));
    });
}

QList<std::optional<QByteArray>> AES256Encryption::open(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes,
                    [this](const QByteArray& envelope) { return openAesEnvelope(envelope, key_.view()); });
}

SecretBoxEncryption::SecretBoxEncryption(Checked, QByteArrayView key, RandomSource random)
    : key_(key)
    , random_(std::move(random)) {
}

std::shared_ptr<SecretBoxEncryption> SecretBoxEncryption::create(QByteArrayView key, RandomSource random) {
    if (key.size() != kKeyBytes)
        return nullptr;
    return std::make_shared<SecretBoxEncryption>(Checked(), key, std::move(random));
}

QList<QByteArray> SecretBoxEncryption::encrypt(const QList<QJsonValue>& values) const {
    return sealEach(
        values, [this](const QJsonValue& value) { return encryptSecretBox(value, key_.view(), random_); });
}

QList<std::optional<QJsonValue>> SecretBoxEncryption::decrypt(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes,
                    [this](const QByteArray& envelope) { return decryptSecretBox(envelope, key_.view()); });
}

QList<std::optional<QByteArray>> SecretBoxEncryption::open(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes,
                    [this](const QByteArray& envelope) { return openSecretBox(envelope, key_.view()); });
}

BoxEncryption::BoxEncryption(Checked, BoxKeyPair keyPair, RandomSource random)
    : keyPair_(std::move(keyPair))
    , random_(std::move(random)) {
}

std::shared_ptr<BoxEncryption> BoxEncryption::create(QByteArrayView seed, RandomSource random) {
    // The seed's length is not checked here; boxKeyPairFromSeed gives no pair for a seed it
    // refuses, and that becomes nullptr.
    auto keyPair = boxKeyPairFromSeed(seed);
    if (!keyPair)
        return nullptr;
    return std::make_shared<BoxEncryption>(Checked(), std::move(*keyPair), std::move(random));
}

QList<QByteArray> BoxEncryption::encrypt(const QList<QJsonValue>& values) const {
    return sealEach(values, [this](const QJsonValue& value) {
        // Sealed to the object's own public key, so the secret key of the same seed opens it
        // again.
        return encryptBox(jsonPlaintext(value), keyPair_.publicKey, random_);
    });
}

QList<std::optional<QJsonValue>> BoxEncryption::decrypt(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes, [this](const QByteArray& envelope) {
        // opened must outlive the parse, which reads through a view of it.
        const auto opened = decryptBox(envelope, keyPair_.secretKey.view());
        return opened ? parseJsonPlaintext(opened->view()) : std::nullopt;
    });
}

QList<std::optional<QByteArray>> BoxEncryption::open(const QList<QByteArray>& envelopes) const {
    return openEach(envelopes, [this](const QByteArray& envelope) {
        const auto opened = decryptBox(envelope, keyPair_.secretKey.view());
        return opened ? std::optional(opened->toByteArray()) : std::nullopt; // JSON text, not a key
    });
}

QString encryptToBase64(const Encryptor& encryptor, const QJsonValue& value) {
    return encodeBase64(encryptor.encrypt({value}).value(0));
}

std::optional<QJsonValue> decryptFromBase64(const Encryptor& encryptor, QStringView text) {
    const auto envelope = decodeBase64(text);
    if (!envelope)
        return std::nullopt;
    // value(0) gives a default element, here nullopt, rather than asserting if the list were
    // empty.
    return encryptor.decrypt({*envelope}).value(0);
}

} // namespace tandry
