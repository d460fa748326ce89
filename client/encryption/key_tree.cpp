/*
 * Derives keys from a seed by chaining HMAC-SHA512. Each 64-byte output is cut into a key and a
 * chain code; the chain code keys the next step, and only the last node's key leaves deriveKey.
 */
#include "encryption/key_tree.h"

#include "encryption/encoding.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace tandry {

namespace {

constexpr std::size_t kHalf = 32;
constexpr std::size_t kMacBytes = 64;

KeyTreeNode split(const SecureBytes& digest) {
    // Needs a digest of at least 32 bytes; with 64, bytes 0 to 31 become the key and 32 to 63 the
    // chain code.
    return {SecureBytes(digest.view().first(kHalf)), SecureBytes(digest.view().sliced(kHalf))};
}

} // namespace

SecureBytes hmac_sha512(QByteArrayView key, QByteArrayView data) {
    // OpenSSL applies the RFC 2104 rules itself (128-byte block, long keys hashed first, 0x36/0x5c pads).
    static const unsigned char empty = 0;
    SecureBytes out = SecureBytes::zeroed(kMacBytes);
    std::size_t length = 0;
    // An empty view may carry a null pointer, so a valid address is passed with length 0.
    const auto* keyBytes = key.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(key.data());
    const auto* dataBytes = data.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(data.data());
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, keyBytes, std::size_t(key.size()), dataBytes,
                   std::size_t(data.size()), out.data(), out.size(), &length) ||
        length != kMacBytes)
        std::abort(); // only fails when libcrypto itself is broken
    return out;
}

KeyTreeNode deriveSecretKeyTreeRoot(QByteArrayView seed, const QString& usage) {
    return split(hmac_sha512(encodeUTF8(usage + QStringLiteral(" Master Seed")), seed));
}

KeyTreeNode deriveSecretKeyTreeChild(QByteArrayView chainCode, const QString& element) {
    QByteArray data(1, '\0');
    data.append(encodeUTF8(element));
    return split(hmac_sha512(chainCode, data));
}

SecureBytes deriveKey(QByteArrayView seed, const QString& usage, const QStringList& path) {
    KeyTreeNode node = deriveSecretKeyTreeRoot(seed, usage);
    // For the path {a, b} the result is the key of child(child(root, a), b), so the order of
    // elements matters.
    for (const QString& element : path)
        node = deriveSecretKeyTreeChild(node.chainCode.view(), element);
    return std::move(node.key);
}

} // namespace tandry
