#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tandry::siri {

// The AES-256-GCM data envelope: 0x00, 12-byte nonce, ciphertext, 16-byte tag, as standard base64. The key is
// the standard base64 text of a session's 32-byte data key.
struct TDCrypto {
    static constexpr std::size_t nonceLength = 12;
    static constexpr std::size_t tagLength = 16;
    static constexpr std::size_t minimumEnvelope = 1 + nonceLength + tagLength + 1;

    // Seals the value's compact JSON text. Throws TDError::crypto() for a key that is not 32 bytes of base64.
    static std::string encrypt(const nlohmann::json& value, std::string_view keyBase64);
    // The JSON object or list inside the envelope, or nothing for any failure whatever.
    static std::optional<nlohmann::json> decrypt(std::string_view envelope, std::string_view keyBase64);
};

} // namespace tandry::siri
