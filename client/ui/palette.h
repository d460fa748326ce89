#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tandry {

// The twelve roles of a named palette, in table order.
enum class PaletteRole {
    Base,
    Mantle,
    Crust,
    Surface0,
    Surface1,
    Surface2,
    Overlay0,
    Overlay1,
    Overlay2,
    Subtext0,
    Subtext1,
    Text,
};
constexpr int kPaletteRoleCount = 12;
constexpr int kAccentCount = 14;

struct Palette {
    bool dark = false;
    QString defaultAccent;
    std::array<QString, kPaletteRoleCount> roles;
    std::array<QString, kAccentCount> accents; // in the order of accentNames()
    std::optional<QString> primary;

    QString role(PaletteRole r) const { return roles[std::size_t(r)]; }
    // The palette's colour for an accent name; empty for an unknown name.
    QString accent(const QString& name) const;
};

// rosewater, flamingo, pink, mauve, red, maroon, peach, yellow, green, teal, sky, sapphire, blue, lavender.
const QStringList& accentNames();
const QStringList& paletteIds();
// The named palette of that id, or null.
const Palette* findPalette(const QString& id);
QString paletteLabel(const QString& id);
// Families shown together on the appearance screen: (family name, palette ids).
const std::vector<std::pair<QString, QStringList>>& paletteFamilies();

QString paletteAccentHex(const QString& paletteId, const QString& accentName);

constexpr const char* kDefaultSeedColor = "#8839ef";

// A palette generated from a seed colour in HCT; a seed text that does not read as a hex colour counts as
// the default seed.
Palette materialPalette(const QString& seedHex, bool dark);

} // namespace tandry
