#include "ui/csscolor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto argb = tandry::parseCssColor(text)) {
        // Whatever reads as a colour prints back as "#rrggbb" that reads as the same opaque colour.
        if (tandry::parseCssColor(tandry::argbToHex(*argb)) != (*argb | 0xff000000u))
            __builtin_trap();
    }
    return 0;
}
