#pragma once

// The user's home folder as both the desktop program and the Siri extension read it, so that the two always
// agree on where the shared app-group container and the Siri log are. Header-only and free of Qt: the
// desktop program includes it too.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tandry::siri {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
inline bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned min = 0;
        unsigned value = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2, min = 0x80, value = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, min = 0x800, value = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, value = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The home folder named by `home` (the value of HOME, or null when it is unset). None when it is unset or
// not valid UTF-8, and also when it is not an absolute path (an empty one included): a relative home would
// put the shared files wherever the process happens to have started.
inline std::optional<std::string> homeFolderFrom(const char* home) {
    if (!home)
        return std::nullopt;
    const std::string_view text(home);
    if (!isUtf8(text) || text.empty() || text.front() != '/')
        return std::nullopt;
    return std::string(text);
}

inline std::optional<std::string> homeFolder() {
    return homeFolderFrom(std::getenv("HOME"));
}

} // namespace tandry::siri
