#pragma once

#include "encryption/secure_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tandry {

enum class Base64Variant {
    Standard, // RFC 4648 alphabet with "+", "/" and "=" padding
    Url,      // "-" and "_" in place of "+" and "/", no padding
};

// Standard: "=" padded. Url: the same text with "+"->"-", "/"->"_" and every "=" removed.
QString encodeBase64(QByteArrayView bytes, Base64Variant variant = Base64Variant::Standard);

// Forgiving decode: ASCII white space is ignored, padding is optional, leftover bits are dropped.
// The Url variant first maps "-"->"+", "_"->"/" and pads to a multiple of four.
// Malformed text (a length of 4n+1 after white space and padding are removed, or any other character outside
// the standard alphabet) gives nullopt. This library never throws: every decode or decrypt failure is an
// empty optional (or the documented null/empty value), so one bad record can be skipped without unwinding a
// batch.
std::optional<QByteArray> decodeBase64(QStringView text, Base64Variant variant = Base64Variant::Standard);
// The same for the text form of a key or secret: the bytes go straight into wiped memory.
std::optional<SecureBytes> decodeBase64Secret(QStringView text,
                                              Base64Variant variant = Base64Variant::Standard);
// The same for standard base64 held as bytes (UTF-8 or Latin-1 text): any byte past 0x7F is outside the
// alphabet, so it gives what decodeBase64 gives for the text those bytes spell.
std::optional<QByteArray> decodeBase64Bytes(QByteArrayView text);

// UTF-8 encoding; unpaired surrogates become U+FFFD.
QByteArray encodeUTF8(QStringView text);

// UTF-8 decoding with a leading byte-order mark removed and each malformed sequence replaced by one U+FFFD,
// exactly as a web browser's default text decoder does.
QString decodeUTF8(QByteArrayView bytes);

// Two upper-case hexadecimal digits per byte, no separators.
QString encodeHex(QByteArrayView bytes);

} // namespace tandry
