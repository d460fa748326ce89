/*
 * Seals and opens byte strings with libsodium, either to a recipient's public key (box) or under a
 * shared key (secretbox). Each envelope carries in front what the opener needs besides its own
 * key: the nonce, and for a box also the ephemeral public key. The JSON variants only add
 * conversion around the secretbox calls. Sizes are checked before libsodium is called, because it
 * takes bare pointers and cannot check keys or nonces itself.
 */
#include "encryption/nacl_envelopes.h"

#include "encryption/json_text.h"
#include "encryption/sodium.h"

#include <sodium.h>

namespace tandry {

namespace {

const unsigned char* bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytesOf(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

// The length checks below compare against this project's constants while libsodium reads its own
// sizes, so a mismatch must stop the build.
static_assert(crypto_box_PUBLICKEYBYTES == kKeyBytes && crypto_box_SECRETKEYBYTES == kKeyBytes);
static_assert(crypto_box_SEEDBYTES == kKeyBytes && crypto_secretbox_KEYBYTES == kKeyBytes);
static_assert(crypto_box_NONCEBYTES == kNaClNonceBytes && crypto_secretbox_NONCEBYTES == kNaClNonceBytes);
static_assert(crypto_box_MACBYTES == kNaClMacBytes && crypto_secretbox_MACBYTES == kNaClMacBytes);

} // namespace

std::optional<QByteArray> boxSeal(QByteArrayView plaintext, QByteArrayView nonce,
                                  QByteArrayView recipientPublicKey, QByteArrayView senderSecretKey) {
    if (nonce.size() != kNaClNonceBytes || recipientPublicKey.size() != kKeyBytes ||
        senderSecretKey.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    // The easy format puts the 16-byte authenticator before the ciphertext, so 5 bytes of
    // plaintext give 21.
    QByteArray sealed(kNaClMacBytes + plaintext.size(), Qt::Uninitialized);
    if (crypto_box_easy(bytesOf(sealed), bytesOf(plaintext), quint64(plaintext.size()), bytesOf(nonce),
                        bytesOf(recipientPublicKey), bytesOf(senderSecretKey)) != 0)
        return std::nullopt; // a low-order recipient key
    return sealed;
}

std::optional<QByteArray> encryptBox(QByteArrayView plaintext, QByteArrayView recipientPublicKey,
                                     const RandomSource& random) {
    if (recipientPublicKey.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    // The secret is drawn before the nonce. With a repeatable random source, swapping the two
    // draws would change the envelope.
    SecureBytes ephemeralSecret = SecureBytes::zeroed(kKeyBytes);
    random(ephemeralSecret.data(), ephemeralSecret.size());
    QByteArray envelope(kKeyBytes, Qt::Uninitialized);
    // The public key goes straight into the first 32 bytes of the envelope. libsodium clamps the
    // scalar itself, so raw random bytes will do as the secret.
    crypto_scalarmult_base(bytesOf(envelope), ephemeralSecret.data());
    const QByteArray nonce = randomBytes(kNaClNonceBytes, random);
    const auto sealed = boxSeal(plaintext, nonce, recipientPublicKey, ephemeralSecret.view());
    // A recipient key of the right length can still be refused by boxSeal, so its failure is
    // passed on.
    if (!sealed)
        return std::nullopt;
    envelope.append(nonce).append(*sealed);
    return envelope;
}

std::optional<SecureBytes> decryptBox(QByteArrayView envelope, QByteArrayView recipientSecretKey) {
    // The minimum of 72 bytes keeps the slices below in range and the plaintext size from going
    // negative. An envelope of exactly 72 bytes holds an empty plaintext.
    if (envelope.size() < kBoxOverhead || recipientSecretKey.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    const QByteArrayView ephemeralPublic = envelope.first(kKeyBytes);
    const QByteArrayView nonce = envelope.sliced(kKeyBytes, kNaClNonceBytes);
    const QByteArrayView sealed = envelope.sliced(kKeyBytes + kNaClNonceBytes);
    // For a 77-byte envelope, sealed is 77 - 56 = 21 bytes and the plaintext 5.
    SecureBytes plaintext = SecureBytes::zeroed(std::size_t(sealed.size() - kNaClMacBytes));
    if (crypto_box_open_easy(plaintext.data(), bytesOf(sealed), quint64(sealed.size()), bytesOf(nonce),
                             bytesOf(ephemeralPublic), bytesOf(recipientSecretKey)) != 0)
        return std::nullopt;
    return plaintext;
}

std::optional<QByteArray> sealSecretBox(QByteArrayView plaintext, QByteArrayView key,
                                        const RandomSource& random) {
    if (key.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    QByteArray envelope = randomBytes(kNaClNonceBytes, random);
    // Growing the array keeps the nonce in its first 24 bytes. It may also move the storage, so
    // the out pointer is taken only afterwards.
    envelope.resize(kSecretBoxOverhead + plaintext.size());
    unsigned char* out = bytesOf(envelope);
    crypto_secretbox_easy(out + kNaClNonceBytes, bytesOf(plaintext), quint64(plaintext.size()), out,
                          bytesOf(key));
    return envelope;
}

std::optional<QByteArray> openSecretBox(QByteArrayView envelope, QByteArrayView key) {
    if (envelope.size() < kSecretBoxOverhead || key.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    const QByteArrayView sealed = envelope.sliced(kNaClNonceBytes);
    QByteArray plaintext(sealed.size() - kNaClMacBytes, Qt::Uninitialized);
    // The envelope itself serves as the nonce argument, since libsodium reads just its first 24
    // bytes. On failure the buffer is dropped and never returned.
    if (crypto_secretbox_open_easy(bytesOf(plaintext), bytesOf(sealed), quint64(sealed.size()),
                                   bytesOf(envelope), bytesOf(key)) != 0)
        return std::nullopt;
    return plaintext;
}

std::optional<QByteArray> encryptSecretBox(const QJsonValue& value, QByteArrayView key,
                                           const RandomSource& random) {
    return sealSecretBox(jsonPlaintext(value), key, random);
}

std::optional<QJsonValue> decryptSecretBox(QByteArrayView envelope, QByteArrayView key) {
    // Failing to open and failing to parse both end in nullopt, so the caller cannot tell a wrong
    // key from bad JSON.
    const auto plaintext = openSecretBox(envelope, key);
    if (!plaintext)
        return std::nullopt;
    return parseJsonPlaintext(*plaintext);
}

std::optional<BoxKeyPair> boxKeyPairFromSeed(QByteArrayView seed) {
    if (seed.size() != kKeyBytes)
        return std::nullopt;
    ensureSodium();
    BoxKeyPair pair{QByteArray(kKeyBytes, Qt::Uninitialized), SecureBytes::zeroed(kKeyBytes)};
    crypto_box_seed_keypair(bytesOf(pair.publicKey), pair.secretKey.data(), bytesOf(seed));
    return pair;
}

} // namespace tandry
