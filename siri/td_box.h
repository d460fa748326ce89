#pragma once

#include "siri/td_bytes.h"

#include <optional>
#include <string_view>

namespace tandry::siri {

// Opens NaCl boxes and secret boxes (authenticator first, as libsodium's *_easy forms lay them out) and the
// wrapped session data keys built on them. Only the opening direction: the extension never seals a box.
struct TDBox {
    static constexpr std::size_t wrappedMinimum = 74; // version, public key, nonce, authenticator, one byte

    // A wrapped data key: standard base64 of 0x00, the sender's ephemeral public key, the nonce and the box.
    static std::optional<Bytes> openSessionKey(std::string_view wrapped, const Bytes& contentSecretKey);
    static std::optional<Bytes> open(const Bytes& box, const Bytes& nonce, const Bytes& publicKey,
                                     const Bytes& secretKey);
    static std::optional<Bytes> secretboxOpen(const Bytes& box, const Bytes& nonce, const Bytes& key);
};

} // namespace tandry::siri
