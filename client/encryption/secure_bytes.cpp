/*
 * Keeps bytes in a vector and zeroes them before they are dropped: the destructor and both
 * assignments go through wipe(), and a move hands the buffer over and leaves its source empty.
 * takeOver() also clears the array the bytes came in.
 */
#include "encryption/secure_bytes.h"

#include <sodium.h>

namespace tandry {

SecureBytes::SecureBytes(QByteArrayView bytes)
    : bytes_(reinterpret_cast<const unsigned char*>(bytes.data()),
             reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()) {
}

SecureBytes::SecureBytes(const SecureBytes& other) = default;

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
    // Without this check, assigning an object to itself would wipe the very bytes it is about to
    // copy.
    if (this != &other) {
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SecureBytes::~SecureBytes() {
    wipe();
}

QByteArrayView SecureBytes::view() const {
    return QByteArrayView(reinterpret_cast<const char*>(bytes_.data()), qsizetype(bytes_.size()));
}

QByteArray SecureBytes::toByteArray() const {
    return view().toByteArray();
}

SecureBytes SecureBytes::takeOver(QByteArray& bytes) {
    // The copy comes first, because the zeroing below destroys the source's contents.
    SecureBytes taken(bytes);
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return taken;
}

void SecureBytes::wipe() {
    // Zeroing has to precede clear(), which drops the size it needs. An empty buffer is skipped,
    // so wiping twice is harmless.
    if (!bytes_.empty())
        sodium_memzero(bytes_.data(), bytes_.size());
    bytes_.clear();
}

SecureBytes SecureBytes::zeroed(std::size_t size) {
    SecureBytes result;
    result.bytes_.assign(size, 0);
    return result;
}

} // namespace tandry
