// Feeds arbitrary text to both base64 readers and the UTF-8 decoder; whatever decodes must encode back to a
// text that decodes to the same bytes.
#include "encryption/encoding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = tandry::decodeUTF8(input);
    for (const auto variant : {tandry::Base64Variant::Standard, tandry::Base64Variant::Url}) {
        const auto decoded = tandry::decodeBase64(text, variant);
        if (decoded && tandry::decodeBase64(tandry::encodeBase64(*decoded, variant), variant) != decoded)
            std::abort();
    }
    // Re-encoding is lossless, except that a leading byte-order mark is read as one and dropped.
    const QString expected = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    if (tandry::decodeUTF8(tandry::encodeUTF8(text)) != expected)
        std::abort();
    return 0;
}
