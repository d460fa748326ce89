/*
 * Wraps libsodium's base64 and random functions. Each helper calls ensureSodium first, so callers
 * need no set-up step.
 */
#include "siri/td_bytes.h"

#include <sodium.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace tandry::siri {

void ensureSodium() {
    static std::once_flag once;
    // If the initialisation throws, call_once leaves the flag unset and the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

std::optional<Bytes> decodeBase64(std::string_view text) {
    ensureSodium();
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return Bytes();
    // An upper bound that the final resize trims: "QQ==" gets 3 bytes here and ends with 1.
    Bytes out(text.size() / 4 * 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, and the whole text must be consumed.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    if (end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string encodeBase64(const Bytes& bytes) {
    ensureSodium();
    // The macro counts the terminating NUL: 3 bytes need 5 characters here, and 4 remain.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

std::string randomUuid() {
    ensureSodium();
    std::uint8_t b[16];
    randombytes_buf(b, sizeof b);
    // Byte 6 gets the version 4 in its high half and byte 8 the variant bits 10 on top, so 0xff
    // becomes 0x4f and 0xbf.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

} // namespace tandry::siri
