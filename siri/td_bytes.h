#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandry::siri {

using Bytes = std::vector<std::uint8_t>;

// Makes libsodium ready; safe to call from anywhere, any number of times.
void ensureSodium();

// Standard base64 with "=" padding, decoded strictly: a length that is a multiple of four, only the 64
// alphabet characters and the padding; no white space, no line breaks, no base64url characters.
std::optional<Bytes> decodeBase64(std::string_view text);
std::string encodeBase64(const Bytes& bytes);

// A fresh random UUID (version 4) as its canonical 36-character lower-case text.
std::string randomUuid();

} // namespace tandry::siri
