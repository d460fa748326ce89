/*
 * Draws random bytes through a caller-supplied source, by default libsodium, into either a plain
 * byte array or wiped memory for secrets.
 */
#include "encryption/random_source.h"

#include "encryption/sodium.h"

#include <sodium.h>

namespace tandry {

const RandomSource& secureRandom() {
    static const RandomSource source = [](unsigned char* out, std::size_t size) {
        // Runs before every draw, because libsodium has to be initialised before its generator is
        // used.
        ensureSodium();
        randombytes_buf(out, size);
    };
    return source;
}

QByteArray randomBytes(std::size_t size, const RandomSource& random) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    random(reinterpret_cast<unsigned char*>(bytes.data()), size);
    return bytes;
}

SecureBytes randomSecret(std::size_t size, const RandomSource& random) {
    SecureBytes secret = SecureBytes::zeroed(size);
    random(secret.data(), size);
    return secret;
}

} // namespace tandry
