/*
 * Opens public-key and secret-key boxes with libsodium and unwraps session data keys.
 * openSessionKey decodes the text, cuts it at fixed offsets and hands the pieces to open. Lengths
 * are tested before libsodium is called, because it gets bare pointers for the keys and nonces and
 * cannot check them.
 */
#include "siri/td_box.h"

#include <sodium.h>

namespace tandry::siri {

std::optional<Bytes> TDBox::openSessionKey(std::string_view wrapped, const Bytes& contentSecretKey) {
    const auto bytes = decodeBase64(wrapped);
    if (!bytes || bytes->size() < wrappedMinimum || (*bytes)[0] != 0x00)
        return std::nullopt;
    // The key takes bytes 1 to 32, the nonce 33 to 56, and the box the rest. The minimum of 74
    // bytes leaves a 17-byte box, which holds one byte of plain text.
    const auto at = bytes->begin();
    const Bytes publicKey(at + 1, at + 1 + crypto_box_PUBLICKEYBYTES);
    const Bytes nonce(at + 33, at + 33 + crypto_box_NONCEBYTES);
    const Bytes box(at + 57, bytes->end());
    return open(box, nonce, publicKey, contentSecretKey);
}

std::optional<Bytes> TDBox::open(const Bytes& box, const Bytes& nonce, const Bytes& publicKey,
                                 const Bytes& secretKey) {
    if (box.size() < crypto_box_MACBYTES || nonce.size() != crypto_box_NONCEBYTES ||
        publicKey.size() != crypto_box_PUBLICKEYBYTES || secretKey.size() != crypto_box_SECRETKEYBYTES)
        return std::nullopt;
    ensureSodium();
    // The size test above keeps this subtraction from wrapping. A box of exactly 16 bytes opens to
    // empty bytes, which is not the same as nothing.
    Bytes plain(box.size() - crypto_box_MACBYTES);
    if (crypto_box_open_easy(plain.data(), box.data(), box.size(), nonce.data(), publicKey.data(),
                             secretKey.data()) != 0)
        return std::nullopt;
    return plain;
}

std::optional<Bytes> TDBox::secretboxOpen(const Bytes& box, const Bytes& nonce, const Bytes& key) {
    if (box.size() < crypto_secretbox_MACBYTES || nonce.size() != crypto_secretbox_NONCEBYTES ||
        key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    ensureSodium();
    Bytes plain(box.size() - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.data(), box.data(), box.size(), nonce.data(), key.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace tandry::siri
