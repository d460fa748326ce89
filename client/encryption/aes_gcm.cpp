/*
 * Encrypts and decrypts with AES-256-GCM through OpenSSL, in a raw form, a versioned binary
 * envelope and base64 text. All forms end in the same two functions, aesGcmSeal() and
 * aesGcmOpen(), which check the sizes and do the cipher work. Sealing returns ciphertext and tag
 * without the nonce, so the wrappers draw a nonce and put it in front, where opening expects it.
 * Failures come back as nullopt, without saying which step failed.
 */
#include "encryption/aes_gcm.h"

#include "encryption/encoding.h"
#include "encryption/json_text.h"

#include <openssl/evp.h>

#include <memory>

namespace tandry {

namespace {

constexpr qsizetype kAesKeyBytes = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Holds null when allocation fails, so callers test it before the first cipher call. The deleter
// frees the context on every return path.
CipherContext newContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// An empty view may carry a null pointer, which EVP calls can read as an argument not given. A
// static byte gives them a real address, and the length of 0 passed along keeps it from being
// read.
const unsigned char* bytesOf(QByteArrayView view) {
    static const unsigned char empty = 0;
    return view.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytesOf(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

} // namespace

// The nonce must never repeat under the same key, since GCM loses both secrecy and authenticity
// when it does. This function cannot check that, so it is up to the caller.
std::optional<QByteArray> aesGcmSeal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce) {
    if (key.size() != kAesKeyBytes || nonce.size() != kAesNonceBytes)
        return std::nullopt;
    CipherContext ctx = newContext();
    QByteArray out(plaintext.size() + kAesTagBytes, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce,
    // and the tag exists only after the final call. GCM output is as long as its input, so 5 bytes
    // of plaintext fill offsets 0 to 4 and the tag lands at 5 in a 21-byte result.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kAesNonceBytes), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytesOf(out), &written, bytesOf(plaintext), int(plaintext.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytesOf(out) + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kAesTagBytes),
                            bytesOf(out) + written + finalWritten) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> aesGcmOpen(QByteArrayView sealed, QByteArrayView key) {
    if (key.size() != kAesKeyBytes || sealed.size() < kAesNonceBytes + kAesTagBytes)
        return std::nullopt;
    // A 40-byte input splits into nonce 0 to 11, ciphertext 12 to 23 and tag 24 to 39. At the
    // minimum of 28 bytes the ciphertext is empty, and a valid tag then gives an empty array, not
    // nullopt.
    const QByteArrayView nonce = sealed.first(kAesNonceBytes);
    const QByteArrayView ciphertext =
        sealed.sliced(kAesNonceBytes, sealed.size() - kAesNonceBytes - kAesTagBytes);
    // The ctrl call takes a mutable pointer but only copies the tag.
    auto* tag = const_cast<unsigned char*>(bytesOf(sealed.last(kAesTagBytes)));
    CipherContext ctx = newContext();
    QByteArray out(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // Our nonce length is GCM's default, so one init call sets cipher, key and nonce: this runs once per
    // record when a session opens.
    static_assert(kAesNonceBytes == 12);
    // The update call writes plaintext before anything is verified. The final call does the tag
    // check, so the tag must be set before it and `out` must not be used until it succeeds.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytesOf(out), &written, bytesOf(ciphertext), int(ciphertext.size())) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kAesTagBytes), tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytesOf(out) + written, &finalWritten) != 1)
        return std::nullopt;
    out.truncate(written + finalWritten);
    return out;
}

std::optional<QByteArray> sealAesEnvelope(QByteArrayView plaintext, QByteArrayView key,
                                          const RandomSource& random) {
    // Checked here as well as in aesGcmSeal(), so that no random bytes are drawn for a key that
    // cannot be used.
    if (key.size() != kAesKeyBytes)
        return std::nullopt;
    const QByteArray nonce = randomBytes(kAesNonceBytes, random);
    const auto sealed = aesGcmSeal(plaintext, key, nonce);
    if (!sealed)
        return std::nullopt;
    QByteArray envelope;
    // Room for the version byte, nonce and tag besides the text: 5 bytes of plaintext make a
    // 34-byte envelope.
    envelope.reserve(kAesEnvelopeOverhead + plaintext.size());
    envelope.append(kAesEnvelopeVersion).append(nonce).append(*sealed);
    return envelope;
}

std::optional<QByteArray> openAesEnvelope(QByteArrayView envelope, QByteArrayView key) {
    // The emptiness test must come first, because the version byte is read right after it. An
    // envelope of the version byte alone passes here and is then refused by aesGcmOpen() as too
    // short.
    if (envelope.isEmpty() || envelope[0] != kAesEnvelopeVersion)
        return std::nullopt;
    return aesGcmOpen(envelope.sliced(1), key);
}

std::optional<QString> encryptAESGCMString(const QString& plaintext, const QString& keyBase64,
                                           const RandomSource& random) {
    const auto key = decodeBase64Secret(keyBase64);
    if (!key || key->view().size() != kAesKeyBytes)
        return std::nullopt;
    const QByteArray nonce = randomBytes(kAesNonceBytes, random);
    const auto sealed = aesGcmSeal(encodeUTF8(plaintext), key->view(), nonce);
    if (!sealed)
        return std::nullopt;
    // The nonce goes in front because decryption reads it from there. "hi" becomes 12 + 2 + 16 =
    // 30 bytes, or 40 base64 characters.
    return encodeBase64(nonce + *sealed);
}

std::optional<QString> decryptAESGCMString(const QString& text, const QString& keyBase64) {
    // The key's length is not tested here since aesGcmOpen() refuses a wrong one.
    const auto key = decodeBase64Secret(keyBase64);
    const auto sealed = decodeBase64(text);
    if (!key || !sealed)
        return std::nullopt;
    const auto plaintext = aesGcmOpen(*sealed, key->view());
    if (!plaintext)
        return std::nullopt;
    // Trimming means a round trip is not exact: " a " comes back as "a", and a text of blanks
    // comes back empty rather than as nullopt.
    return trimScriptWhiteSpace(decodeUTF8(*plaintext));
}

// Meant for text, not arbitrary binary data, as the bytes pass through a QString on the way. The
// result is the base64 text as bytes, not raw ciphertext, so openAesEnvelope() cannot read it.
std::optional<QByteArray> encryptAESGCM(QByteArrayView plaintext, const QString& keyBase64,
                                        const RandomSource& random) {
    const auto text = encryptAESGCMString(decodeUTF8(plaintext), keyBase64, random);
    if (!text)
        return std::nullopt;
    return encodeUTF8(*text);
}

// Goes through the text form and so inherits its trimming: the bytes returned can be fewer than
// those encrypted.
std::optional<QByteArray> decryptAESGCM(QByteArrayView data, const QString& keyBase64) {
    const auto text = decryptAESGCMString(decodeUTF8(data), keyBase64);
    if (!text)
        return std::nullopt;
    return encodeUTF8(*text);
}

} // namespace tandry
