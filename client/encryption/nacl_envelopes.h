#pragma once

#include "encryption/random_source.h"
#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <optional>

namespace tandry {

constexpr qsizetype kKeyBytes = 32;       // every symmetric key, X25519 key and seed here
constexpr qsizetype kNaClNonceBytes = 24; // box and secretbox nonces
constexpr qsizetype kNaClMacBytes = 16;   // Poly1305 authenticator
constexpr qsizetype kBoxOverhead = kKeyBytes + kNaClNonceBytes + kNaClMacBytes; // 72
constexpr qsizetype kSecretBoxOverhead = kNaClNonceBytes + kNaClMacBytes;       // 40

// crypto_box_easy(plaintext, nonce, recipient public key, sender secret key): authenticator then ciphertext.
// The primitive under encryptBox; nullopt when a key or the nonce has the wrong length.
std::optional<QByteArray> boxSeal(QByteArrayView plaintext, QByteArrayView nonce,
                                  QByteArrayView recipientPublicKey, QByteArrayView senderSecretKey);

// Box envelope: ephemeral public key (32) | nonce (24) | crypto_box_easy output. A fresh ephemeral key pair
// is drawn first (32 random bytes as the X25519 secret, as crypto_box_keypair does), then the nonce. nullopt
// only when the recipient key is not 32 bytes.
std::optional<QByteArray> encryptBox(QByteArrayView plaintext, QByteArrayView recipientPublicKey,
                                     const RandomSource& random = secureRandom());

// Opens a box envelope with the recipient's 32-byte secret key; nullopt for any failure. What a box carries
// is mostly a key or the account secret, so it opens straight into wiped memory.
std::optional<SecureBytes> decryptBox(QByteArrayView envelope, QByteArrayView recipientSecretKey);

// Secretbox envelope of raw bytes: nonce (24, fresh) | crypto_secretbox_easy output; nullopt for a key that
// is not 32 bytes.
std::optional<QByteArray> sealSecretBox(QByteArrayView plaintext, QByteArrayView key,
                                        const RandomSource& random = secureRandom());

// Opens a secretbox envelope to its raw bytes; nullopt for any failure.
std::optional<QByteArray> openSecretBox(QByteArrayView envelope, QByteArrayView key);

// Secretbox envelope of the compact JSON of value: nonce (24) | crypto_secretbox_easy output.
// nullopt only when the key is not 32 bytes.
std::optional<QByteArray> encryptSecretBox(const QJsonValue& value, QByteArrayView key,
                                           const RandomSource& random = secureRandom());

// Opens a secretbox envelope and parses its JSON; nullopt when it does not open or does not parse.
std::optional<QJsonValue> decryptSecretBox(QByteArrayView envelope, QByteArrayView key);

struct BoxKeyPair {
    QByteArray publicKey;
    SecureBytes secretKey;
};

// X25519 key pair from a 32-byte seed (crypto_box_seed_keypair); nullopt for a seed of another length.
std::optional<BoxKeyPair> boxKeyPairFromSeed(QByteArrayView seed);

} // namespace tandry
