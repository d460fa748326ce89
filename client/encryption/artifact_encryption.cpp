/*
 * Seals an artifact's header and body as JSON in base64 text and opens them again, all with one
 * AES encryptor. The factory passes the key to that encryptor and gives up when it is refused;
 * afterwards the instance methods share the encryptor and change no state. Opening copies only
 * known members into a fresh object, so whatever else was sealed is dropped.
 */
#include "encryption/artifact_encryption.h"

namespace tandry {

namespace {

// A member that must be text reads as null when it is anything else.
QJsonValue textOrNull(const QJsonValue& value) {
    return value.isString() ? value : QJsonValue(QJsonValue::Null);
}

} // namespace

ArtifactEncryption::ArtifactEncryption(Checked, std::shared_ptr<const Encryptor> encryptor)
    : encryptor_(std::move(encryptor)) {
}

std::unique_ptr<ArtifactEncryption> ArtifactEncryption::create(QByteArrayView dataKey, RandomSource random) {
    auto encryptor = AES256Encryption::create(dataKey, std::move(random));
    if (!encryptor)
        return nullptr;
    return std::make_unique<ArtifactEncryption>(Checked(), std::move(encryptor));
}

SecureBytes ArtifactEncryption::generateDataEncryptionKey(const RandomSource& random) {
    // The random source fills this buffer in place, so the key does not pass through an ordinary
    // byte array here.
    SecureBytes key = SecureBytes::zeroed(kKeyBytes);
    random(key.data(), key.size());
    return key;
}

QString ArtifactEncryption::encryptHeader(const QJsonObject& header) const {
    return encryptToBase64(*encryptor_, header);
}

QString ArtifactEncryption::encryptBody(const QJsonObject& body) const {
    return encryptToBase64(*encryptor_, body);
}

std::optional<QJsonObject> ArtifactEncryption::decryptHeader(QStringView text) const {
    const auto opened = decryptFromBase64(*encryptor_, text);
    if (!opened || !opened->isObject())
        return std::nullopt;
    const QJsonObject header = opened->toObject();
    // The title is present in every result: {"title": 7, "x": 1} opens as {"title": null}.
    QJsonObject result{{QStringLiteral("title"), textOrNull(header.value(QLatin1String("title")))}};
    // Copied with whatever type they have, and only when present, so a caller can tell an absent
    // member from a null one.
    for (const QLatin1String member : {QLatin1String("sessions"), QLatin1String("draft")}) {
        if (header.contains(member))
            result.insert(member, header.value(member));
    }
    return result;
}

std::optional<QJsonObject> ArtifactEncryption::decryptBody(QStringView text) const {
    const auto opened = decryptFromBase64(*encryptor_, text);
    if (!opened || !opened->isObject())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("body"), textOrNull(opened->toObject().value(QLatin1String("body")))}};
}

} // namespace tandry
