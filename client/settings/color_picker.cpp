/*
 * Converts colours between hex text and HSV, and turns points on the picker's panel and hue bar
 * into a new colour. A pick changes only its own parts of m_hsv and then goes through report,
 * while setStart replaces the whole state and skips report, so loading a colour is not taken for a
 * pick.
 */
#include "settings/color_picker.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tandry {

namespace {

double clamp(double n, double low, double high) {
    // A NaN would pass through std::clamp unchanged, since every comparison with it is false. Plus
    // infinity also lands on low, not high.
    if (!std::isfinite(n))
        return low;
    return std::clamp(n, low, high);
}

} // namespace

QString hsvToHex(const Hsv& hsv) {
    if (!std::isfinite(hsv.h) || !std::isfinite(hsv.s) || !std::isfinite(hsv.v))
        return QStringLiteral("#8839ef");
    const double s = std::clamp(hsv.s, 0.0, 100.0) / 100;
    const double v = std::clamp(hsv.v, 0.0, 100.0) / 100;
    // The double fmod wraps any hue into one turn, negatives too: -30 becomes 330, which is 5.5
    // here, and 360 becomes 0, so both ends of the hue bar give red.
    const double h = std::fmod(std::fmod(hsv.h, 360) + 360, 360) / 60;
    const double c = v * s;
    const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    // Adding m to all three channels lifts the strongest one from c to exactly v and the weakest
    // from 0 to v - c.
    const double m = v - c;
    auto part = [m](double n) {
        return QStringLiteral("%1").arg(int(std::lround((n + m) * 255)), 2, 16, QLatin1Char('0'));
    };
    return QLatin1Char('#') + part(r) + part(g) + part(b);
}

std::optional<Hsv> hexToHsv(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString digits = match.captured(1);
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    const double r = digits.mid(0, 2).toInt(nullptr, 16) / 255.0;
    const double g = digits.mid(2, 2).toInt(nullptr, 16) / 255.0;
    const double b = digits.mid(4, 2).toInt(nullptr, 16) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double d = high - low;
    double h = 0;
    if (d > 0) {
        // Adding 6 before the fmod keeps the hue from going negative when blue exceeds green:
        // "#ff0080" gives -0.502 + 6 = 5.498, about 330 degrees. Greys skip this block and keep
        // hue 0.
        if (high == r)
            h = 60 * std::fmod((g - b) / d + 6, 6);
        else if (high == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
    }
    // Black has high == 0, so its saturation is set to 0 instead of dividing by zero.
    return Hsv{h, high == 0 ? 0 : d / high * 100, high * 100};
}

void ColorPickerModel::setStart(const QString& hex) {
    m_hsv = hexToHsv(hex).value_or(Hsv{});
    emit changed();
}

void ColorPickerModel::pickPanel(double x, double y, double width, double height) {
    if (width <= 0 || height <= 0)
        return;
    // A drag beyond the panel sticks to its edge. y grows downwards, so the top edge is full
    // value.
    m_hsv.s = clamp(100 * (x / width), 0, 100);
    m_hsv.v = clamp(100 * (1 - y / height), 0, 100);
    report();
}

void ColorPickerModel::pickHue(double x, double width) {
    if (width <= 0)
        return;
    m_hsv.h = clamp(x / width * 360, 0, 360);
    report();
}

void ColorPickerModel::report() {
    emit changed();
    emit picked(hex());
}

} // namespace tandry
