#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <vector>

namespace tandry {

// Key material that is wiped (sodium_memzero) when its owner lets go of it. Copies are deep, so wiping one
// copy never touches another; hand bytes out with toByteArray() only where the caller needs a copy of its
// own.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(QByteArrayView bytes);
    SecureBytes(const SecureBytes& other);
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(const SecureBytes& other);
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes();

    const unsigned char* data() const { return bytes_.data(); }
    unsigned char* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.empty(); }
    QByteArrayView view() const;
    QByteArray toByteArray() const;
    void wipe();

    static SecureBytes zeroed(std::size_t size);
    // Takes the bytes over and zeroes the array they came in (an array that shares its bytes with other
    // copies is detached first: those copies are theirs to wipe).
    static SecureBytes takeOver(QByteArray& bytes);

private:
    std::vector<unsigned char> bytes_;
};

} // namespace tandry
