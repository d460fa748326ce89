/*
 * Feeds arbitrary bytes to decodeThumbHash and traps when an image's rgba size differs from width
 * × height × 4.
 */
#include "ui/thumbhash.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image =
        tandry::decodeThumbHash(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (image && image->rgba.size() != image->width * image->height * 4)
        __builtin_trap();
    return 0;
}
