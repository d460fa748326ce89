#include "encryption/encoding.h"

#include <array>
#include <sodium.h>

namespace tandry {

namespace {

constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 128> makeDecodeTable() {
    std::array<int, 128> table{};
    for (auto& value : table)
        value = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(standardAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 128> decodeTable = makeDecodeTable();

// Characters as unsigned code units, from UTF-16 text or from bytes (where any byte past 0x7F is outside the
// alphabet, like any character past U+007F).
char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return char16_t(uchar(c));
}

template <typename Char> bool isAsciiWhiteSpace(Char c) {
    const char16_t u = unit(c);
    return u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r' || u == u' ';
}

// The usual text: whole groups of four alphabet characters, "=" only in the last group, no white space.
// Four characters at a time and without a branch per character (a bad character only shows after the loop);
// nullopt hands anything else to the general decoder below.
template <typename View> std::optional<QByteArray> canonicalDecode(View text) {
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    static constexpr std::array<int, 256> table = [] {
        std::array<int, 256> wide{};
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = i < decodeTable.size() ? decodeTable[i] : -1;
        return wide;
    }();
    const auto* p = text.data();
    const qsizetype groups = text.size() / 4;
    QByteArray out(groups * 3, Qt::Uninitialized);
    char* write = out.data();
    char16_t wide = 0; // any character past U+00FF
    int bad = 0;       // negative once any character is outside the alphabet
    const auto value = [&](auto c) {
        const char16_t u = unit(c);
        wide |= u;
        return table[u & 0xFF];
    };
    for (qsizetype g = 0; g + 1 < groups; ++g, p += 4) {
        const int a = value(p[0]), b = value(p[1]), c = value(p[2]), d = value(p[3]);
        bad |= a | b | c | d;
        const quint32 n = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        write[0] = char(n >> 16);
        write[1] = char(n >> 8);
        write[2] = char(n);
        write += 3;
    }
    // What was decoded before a bad character may be part of a key: wiped before it is freed.
    const auto refuse = [&out] {
        sodium_memzero(out.data(), std::size_t(out.size()));
        return std::nullopt;
    };
    if (bad < 0 || wide > 0xFF)
        return refuse();
    const int a = value(p[0]), b = value(p[1]);
    const int c = unit(p[2]) == u'=' && unit(p[3]) == u'=' ? 0 : value(p[2]);
    const int d = unit(p[3]) == u'=' ? 0 : value(p[3]);
    if ((a | b | c | d) < 0 || wide > 0xFF)
        return refuse();
    const quint32 n = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
    const int bytes = unit(p[2]) == u'=' ? 1 : unit(p[3]) == u'=' ? 2 : 3;
    for (int i = 0; i < bytes; ++i)
        *write++ = char(n >> (16 - 8 * i));
    out.truncate(write - out.constData());
    return out;
}

// One pass, no intermediate copy: white space is skipped, "=" may only close the text, and the padding rule
// is checked at the end, when the length without white space is known.
template <typename View> std::optional<QByteArray> forgivingDecode(View text) {
    if (auto decoded = canonicalDecode(text))
        return decoded;
    QByteArray out(text.size() * 3 / 4 + 1, Qt::Uninitialized);
    const auto refuse = [&out] { // as in canonicalDecode
        sodium_memzero(out.data(), std::size_t(out.size()));
        return std::nullopt;
    };
    char* write = out.data();
    quint32 buffer = 0;
    int bits = 0;
    qsizetype dataLength = 0;
    qsizetype padding = 0;
    for (const auto c : text) {
        if (isAsciiWhiteSpace(c))
            continue;
        const char16_t u = unit(c);
        if (u == u'=') {
            ++padding;
            continue;
        }
        const int value = u < 128 ? decodeTable[u] : -1;
        if (value < 0 || padding > 0)
            return refuse();
        ++dataLength;
        buffer = (buffer << 6) | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *write++ = char((buffer >> bits) & 0xFF);
        }
    }
    out.truncate(write - out.constData());
    // Only one or two "=" closing a text whose length is a multiple of four are dropped; any other "=" is
    // a character outside the alphabet.
    if (padding > 0 && ((dataLength + padding) % 4 != 0 || padding > 2))
        return refuse();
    if (dataLength % 4 == 1)
        return refuse();
    return out;
}

void appendCodePoint(QString& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.append(QChar(char16_t(codePoint)));
    } else {
        out.append(QChar(QChar::highSurrogate(codePoint)));
        out.append(QChar(QChar::lowSurrogate(codePoint)));
    }
}

} // namespace

QString encodeBase64(QByteArrayView bytes, Base64Variant variant) {
    // Read in place: the bytes are often a key, and a copy of them would be freed unwiped.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    if (variant == Base64Variant::Url)
        return QString::fromLatin1(
            raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return QString::fromLatin1(raw.toBase64());
}

std::optional<QByteArray> decodeBase64(QStringView text, Base64Variant variant) {
    if (variant == Base64Variant::Standard)
        return forgivingDecode(text);
    QString mapped = text.toString();
    mapped.replace(u'-', u'+').replace(u'_', u'/');
    while (mapped.size() % 4 != 0)
        mapped.append(u'=');
    return forgivingDecode(mapped);
}

std::optional<SecureBytes> decodeBase64Secret(QStringView text, Base64Variant variant) {
    auto decoded = decodeBase64(text, variant);
    if (!decoded)
        return std::nullopt;
    return SecureBytes::takeOver(*decoded);
}

std::optional<QByteArray> decodeBase64Bytes(QByteArrayView text) {
    return forgivingDecode(text);
}

QByteArray encodeUTF8(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(char16_t(cp), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

QString decodeUTF8(QByteArrayView bytes) {
    // The decoder of the WHATWG Encoding standard: a malformed sequence is replaced by one U+FFFD and the
    // byte that broke it is read again as the start of the next sequence.
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    if (n >= 3 && quint8(bytes[0]) == 0xEF && quint8(bytes[1]) == 0xBB && quint8(bytes[2]) == 0xBF)
        i = 3;
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    quint8 lower = 0x80;
    quint8 upper = 0xBF;
    while (i < n) {
        const quint8 byte = quint8(bytes[i]);
        if (needed == 0) {
            ++i;
            if (byte <= 0x7F) {
                out.append(QChar(char16_t(byte)));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                if (byte == 0xE0)
                    lower = 0xA0;
                if (byte == 0xED)
                    upper = 0x9F;
                needed = 2;
                codePoint = byte & 0xF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    lower = 0x90;
                if (byte == 0xF4)
                    upper = 0x8F;
                needed = 3;
                codePoint = byte & 0x7;
            } else {
                out.append(QChar::ReplacementCharacter);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            codePoint = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.append(QChar::ReplacementCharacter);
            continue; // this byte is read again as a new start
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        if (++seen == needed) {
            appendCodePoint(out, codePoint);
            codePoint = 0;
            needed = seen = 0;
        }
    }
    if (needed != 0)
        out.append(QChar::ReplacementCharacter);
    return out;
}

QString encodeHex(QByteArrayView bytes) {
    // Read in place, as in encodeBase64.
    return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size()).toHex().toUpper());
}

} // namespace tandry
