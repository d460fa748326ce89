/*
 * Converts between colour texts and packed 0xAARRGGBB numbers. parseCssColor trims the text, then
 * picks the hex or the functional reader by its start; a malformed text gives nullopt rather than
 * a nearest guess. Two formatters turn the number back into text, with or without alpha.
 */
#include "ui/csscolor.h"

#include <QList>

#include <cmath>

namespace tandry {

std::optional<std::uint32_t> parseHexColor(QStringView text) {
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text = text.mid(1);
    if (text.size() != 3 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const std::uint32_t value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Multiplying by 0x11 doubles a hex digit: "f80" gives ff, 88 and 00, so 0xffff8800.
    if (text.size() == 3) {
        const std::uint32_t r = (value >> 8) & 0xf, g = (value >> 4) & 0xf, b = value & 0xf;
        return 0xff000000u | (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
    }
    if (text.size() == 6)
        return 0xff000000u | value;
    // "11223380" becomes 0x80112233.
    return (value & 0xff) << 24 | value >> 8; // rrggbbaa -> aarrggbb
}

static std::optional<std::uint32_t> parseFunctional(QStringView text) {
    const bool hasAlpha = text.startsWith(u"rgba(");
    if (!hasAlpha && !text.startsWith(u"rgb("))
        return std::nullopt;
    if (!text.endsWith(u')'))
        return std::nullopt;
    // Drops the prefix, 5 characters for "rgba(" or 4 for "rgb(", and the closing parenthesis.
    const QStringView inner = text.mid(hasAlpha ? 5 : 4).chopped(1);
    const QList<QStringView> parts = inner.split(u',');
    if (parts.size() != (hasAlpha ? 4 : 3))
        return std::nullopt;
    std::uint32_t channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        // Out-of-range channels are rejected, not clamped.
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        channels[i] = std::uint32_t(v);
    }
    std::uint32_t alpha = 255;
    if (hasAlpha) {
        bool ok = false;
        const double a = parts[3].trimmed().toDouble(&ok);
        if (!ok || a < 0 || a > 1)
            return std::nullopt;
        // Rounds to the nearest step: 0.5 gives 127.5, so 128.
        alpha = std::uint32_t(std::lround(a * 255));
    }
    return alpha << 24 | channels[0] << 16 | channels[1] << 8 | channels[2];
}

std::optional<std::uint32_t> parseCssColor(QStringView text) {
    text = text.trimmed();
    // Zero is a valid colour here, so callers must test the optional, not the number.
    if (text == u"transparent")
        return 0u;
    if (text.startsWith(u'#'))
        return parseHexColor(text);
    return parseFunctional(text);
}

QString argbToQmlHex(std::uint32_t argb) {
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

QString argbToHex(std::uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xffffff, 6, 16, QLatin1Char('0'));
}

} // namespace tandry
