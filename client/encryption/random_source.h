#pragma once

#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <cstddef>
#include <functional>

namespace tandry {

// Where nonces, ephemeral keys, data keys and ids get their randomness. Production code uses secureRandom();
// tests hand in a source that replays fixed bytes, so sealed output can be compared byte for byte.
using RandomSource = std::function<void(unsigned char* out, std::size_t size)>;

// libsodium's randombytes_buf.
const RandomSource& secureRandom();

QByteArray randomBytes(std::size_t size, const RandomSource& random = secureRandom());
// Fresh key material, drawn straight into wiped memory.
SecureBytes randomSecret(std::size_t size, const RandomSource& random = secureRandom());

} // namespace tandry
