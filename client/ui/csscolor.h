#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tandry {

// Reads the colour texts the themes use: "#rgb", "#rrggbb", "#rrggbbaa", "rgb(...)", "rgba(...)" and
// "transparent". Returns 0xAARRGGBB, or nothing for a text that is none of these.
std::optional<std::uint32_t> parseCssColor(QStringView text);

// "#AARRGGBB", the form a QML colour property accepts.
QString argbToQmlHex(std::uint32_t argb);

// "#rrggbb" in lower case, alpha dropped.
QString argbToHex(std::uint32_t argb);

// A seed colour text: "#rgb", "#rrggbb" or "#rrggbbaa", with or without "#"; nothing otherwise.
std::optional<std::uint32_t> parseHexColor(QStringView text);

} // namespace tandry
