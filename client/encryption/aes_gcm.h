#pragma once

#include "encryption/random_source.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tandry {

constexpr qsizetype kAesNonceBytes = 12;
constexpr qsizetype kAesTagBytes = 16;
constexpr char kAesEnvelopeVersion = 0x00;
constexpr qsizetype kAesEnvelopeOverhead = 1 + kAesNonceBytes + kAesTagBytes; // 29

// AES-256-GCM, no additional data: ciphertext followed by the 16-byte tag. nullopt for a key that is not
// 32 bytes or a nonce that is not 12.
std::optional<QByteArray> aesGcmSeal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce);

// Opens nonce (12) | ciphertext | tag (16); nullopt when it is too short, the key is not 32 bytes or the tag
// does not verify.
std::optional<QByteArray> aesGcmOpen(QByteArrayView sealed, QByteArrayView key);

// The data envelope: 0x00 | nonce (12, fresh) | ciphertext | tag (16).
std::optional<QByteArray> sealAesEnvelope(QByteArrayView plaintext, QByteArrayView key,
                                          const RandomSource& random = secureRandom());

// Opens a data envelope; nullopt when byte 0 is not 0x00 (no decryption is tried), it is too short, or the
// tag does not verify.
std::optional<QByteArray> openAesEnvelope(QByteArrayView envelope, QByteArrayView key);

// Text forms: standard base64 of nonce | ciphertext | tag (no version byte) under a key given as standard
// base64. Decryption gives the plaintext with surrounding white space removed, or nullopt when the text or
// key does not decode or the tag does not verify.
std::optional<QString> encryptAESGCMString(const QString& plaintext, const QString& keyBase64,
                                           const RandomSource& random = secureRandom());
std::optional<QString> decryptAESGCMString(const QString& text, const QString& keyBase64);

// Byte forms of the two above: the bytes are the UTF-8 of the texts going in and coming out.
std::optional<QByteArray> encryptAESGCM(QByteArrayView plaintext, const QString& keyBase64,
                                        const RandomSource& random = secureRandom());
std::optional<QByteArray> decryptAESGCM(QByteArrayView data, const QString& keyBase64);

} // namespace tandry
