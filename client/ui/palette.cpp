/*
 * Supplies palettes from two sources: tables of named ones, and a generator that derives a palette
 * from one seed colour in HCT. The table rows become Palette values once, on first use, in a
 * shared hash that the lookups by id read. Both sources fill the same two arrays, where position
 * alone carries the meaning: roles follow PaletteRole and accents follow accentNames(). Only
 * generated palettes set `primary`.
 */
#include "ui/palette.h"

#include "ui/csscolor.h"
#include "ui/hct.h"

#include <QHash>

#include <algorithm>

namespace tandry {

namespace {

// Both arrays are positional, so roles[3] is Surface0 and accents[3] is mauve. Too many colours in
// a row do not compile, but too few do: the rest become null pointers and end up as empty strings
// in the palette.
struct PaletteRow {
    const char* id;
    bool dark;
    // Has to be one of accentNames(), or accent() finds no colour for it.
    const char* defaultAccent;
    std::array<const char*, kPaletteRoleCount> roles;
    std::array<const char*, kAccentCount> accents;
};

// clang-format off
const PaletteRow kPaletteRows[] = {
    {"latte", false, "mauve", {"#eff1f5", "#e6e9ef", "#dce0e8", "#ccd0da", "#bcc0cc", "#acb0be", "#9ca0b0", "#8c8fa1", "#7c7f93", "#6c6f85", "#5c5f77", "#4c4f69"}, {"#dc8a78", "#dd7878", "#ea76cb", "#8839ef", "#d20f39", "#e64553", "#fe640b", "#df8e1d", "#40a02b", "#179299", "#04a5e5", "#209fb5", "#1e66f5", "#7287fd"}},
    {"frappe", true, "mauve", {"#303446", "#292c3c", "#232634", "#414559", "#51576d", "#626880", "#737994", "#838ba7", "#949cbb", "#a5adce", "#b5bfe2", "#c6d0f5"}, {"#f2d5cf", "#eebebe", "#f4b8e4", "#ca9ee6", "#e78284", "#ea999c", "#ef9f76", "#e5c890", "#a6d189", "#81c8be", "#99d1db", "#85c1dc", "#8caaee", "#babbf1"}},
    {"macchiato", true, "mauve", {"#24273a", "#1e2030", "#181926", "#363a4f", "#494d64", "#5b6078", "#6e738d", "#8087a2", "#939ab7", "#a5adcb", "#b8c0e0", "#cad3f5"}, {"#f4dbd6", "#f0c6c6", "#f5bde6", "#c6a0f6", "#ed8796", "#ee99a0", "#f5a97f", "#eed49f", "#a6da95", "#8bd5ca", "#91d7e3", "#7dc4e4", "#8aadf4", "#b7bdf8"}},
    {"mocha", true, "mauve", {"#1e1e2e", "#181825", "#11111b", "#313244", "#45475a", "#585b70", "#6c7086", "#7f849c", "#9399b2", "#a6adc8", "#bac2de", "#cdd6f4"}, {"#f5e0dc", "#f2cdcd", "#f5c2e7", "#cba6f7", "#f38ba8", "#eba0ac", "#fab387", "#f9e2af", "#a6e3a1", "#94e2d5", "#89dceb", "#74c7ec", "#89b4fa", "#b4befe"}},
    {"rose-pine", true, "pink", {"#191724", "#1f1d2e", "#191724", "#26233a", "#403d52", "#524f67", "#6e6a86", "#6e6a86", "#908caa", "#908caa", "#b8b3cc", "#e0def4"}, {"#ebbcba", "#ebbcba", "#eb6f92", "#c4a7e7", "#eb6f92", "#eb6f92", "#f6c177", "#f6c177", "#9ccfd8", "#9ccfd8", "#9ccfd8", "#31748f", "#31748f", "#c4a7e7"}},
    {"rose-pine-moon", true, "pink", {"#232136", "#2a273f", "#232136", "#393552", "#44415a", "#56526e", "#6e6a86", "#6e6a86", "#908caa", "#908caa", "#b8b3cc", "#e0def4"}, {"#ea9a97", "#ea9a97", "#eb6f92", "#c4a7e7", "#eb6f92", "#eb6f92", "#f6c177", "#f6c177", "#9ccfd8", "#9ccfd8", "#9ccfd8", "#3e8fb0", "#3e8fb0", "#c4a7e7"}},
    {"rose-pine-dawn", false, "pink", {"#faf4ed", "#fffaf3", "#f2e9e1", "#f2e9e1", "#dfdad9", "#cecacd", "#9893a5", "#9893a5", "#797593", "#797593", "#6e6a86", "#575279"}, {"#d7827e", "#d7827e", "#b4637a", "#907aa9", "#b4637a", "#b4637a", "#ea9d34", "#ea9d34", "#56949f", "#56949f", "#56949f", "#286983", "#286983", "#907aa9"}},
    {"tokyo-night", true, "blue", {"#1a1b26", "#16161e", "#16161e", "#292e42", "#3b4261", "#414868", "#565f89", "#737aa2", "#a9b1d6", "#a9b1d6", "#c0caf5", "#c0caf5"}, {"#ff9e64", "#ff9e64", "#bb9af7", "#bb9af7", "#f7768e", "#f7768e", "#ff9e64", "#e0af68", "#9ece6a", "#73daca", "#7dcfff", "#2ac3de", "#7aa2f7", "#9d7cd8"}},
    {"tokyo-storm", true, "blue", {"#24283b", "#1f2335", "#1f2335", "#292e42", "#3b4261", "#414868", "#565f89", "#737aa2", "#a9b1d6", "#a9b1d6", "#c0caf5", "#c0caf5"}, {"#ff9e64", "#ff9e64", "#bb9af7", "#bb9af7", "#f7768e", "#f7768e", "#ff9e64", "#e0af68", "#9ece6a", "#73daca", "#7dcfff", "#2ac3de", "#7aa2f7", "#9d7cd8"}},
    {"tokyo-day", false, "blue", {"#e1e2e7", "#e9e9ed", "#d5d6db", "#dcdee3", "#c4c8da", "#a8aecb", "#848cb5", "#787c99", "#565a6e", "#6172b0", "#42589f", "#3760bf"}, {"#b15c00", "#b15c00", "#9854f1", "#9854f1", "#f52a65", "#f52a65", "#b15c00", "#8c6c3e", "#587539", "#007197", "#007197", "#188092", "#2e7de9", "#7847bd"}},
    {"gruvbox-dark", true, "peach", {"#282828", "#1d2021", "#1d2021", "#3c3836", "#504945", "#665c54", "#7c6f64", "#928374", "#a89984", "#a89984", "#d5c4a1", "#ebdbb2"}, {"#fe8019", "#fe8019", "#d3869b", "#d3869b", "#fb4934", "#fb4934", "#fe8019", "#fabd2f", "#b8bb26", "#8ec07c", "#83a598", "#83a598", "#83a598", "#d3869b"}},
    {"gruvbox-light", false, "peach", {"#fbf1c7", "#f2e5bc", "#ebdbb2", "#ebdbb2", "#d5c4a1", "#bdae93", "#a89984", "#928374", "#7c6f64", "#665c54", "#504945", "#3c3836"}, {"#af3a03", "#af3a03", "#8f3f71", "#8f3f71", "#9d0006", "#9d0006", "#af3a03", "#b57614", "#79740e", "#427b58", "#076678", "#076678", "#076678", "#8f3f71"}},
    {"nord", true, "sky", {"#2e3440", "#292e39", "#242933", "#3b4252", "#434c5e", "#4c566a", "#4c566a", "#616e88", "#d8dee9", "#d8dee9", "#e5e9f0", "#eceff4"}, {"#d08770", "#d08770", "#b48ead", "#b48ead", "#bf616a", "#bf616a", "#d08770", "#ebcb8b", "#a3be8c", "#8fbcbb", "#88c0d0", "#81a1c1", "#5e81ac", "#b48ead"}},
    {"dracula", true, "pink", {"#282a36", "#21222c", "#191a21", "#343746", "#44475a", "#565761", "#6272a4", "#7b7f96", "#a4a6b3", "#a4a6b3", "#d8d8d2", "#f8f8f2"}, {"#ff79c6", "#ff79c6", "#ff79c6", "#bd93f9", "#ff5555", "#ff5555", "#ffb86c", "#f1fa8c", "#50fa7b", "#8be9fd", "#8be9fd", "#8be9fd", "#bd93f9", "#bd93f9"}},
};
// clang-format on

struct PaletteLabel {
    const char* id;
    const char* label;
};

// Joined to kPaletteRows by id alone, so a palette added there needs an entry here too, or
// paletteLabel() returns an empty string for it. The labels are UTF-8 because of the accented
// letters.
const PaletteLabel kLabels[] = {
    {"latte", "Latte"},
    {"frappe", "Frappé"},
    {"macchiato", "Macchiato"},
    {"mocha", "Mocha"},
    {"rose-pine", "Rosé Pine"},
    {"rose-pine-moon", "Moon"},
    {"rose-pine-dawn", "Dawn"},
    {"tokyo-night", "Night"},
    {"tokyo-storm", "Storm"},
    {"tokyo-day", "Day"},
    {"gruvbox-dark", "Gruvbox Dark"},
    {"gruvbox-light", "Gruvbox Light"},
    {"nord", "Nord"},
    {"dracula", "Dracula"},
};

// Built on the first call and not changed afterwards, which is what keeps the pointers from
// findPalette() valid: an insert into the hash could move its entries.
const QHash<QString, Palette>& palettes() {
    static const QHash<QString, Palette> all = [] {
        QHash<QString, Palette> map;
        for (const PaletteRow& row : kPaletteRows) {
            Palette p;
            p.dark = row.dark;
            p.defaultAccent = QString::fromLatin1(row.defaultAccent);
            for (std::size_t i = 0; i < row.roles.size(); ++i)
                p.roles[i] = QString::fromLatin1(row.roles[i]);
            for (std::size_t i = 0; i < row.accents.size(); ++i)
                p.accents[i] = QString::fromLatin1(row.accents[i]);
            // A repeated id would replace the earlier palette here, yet paletteIds() would list it
            // twice, so ids must stay unique.
            map.insert(QString::fromLatin1(row.id), p);
        }
        return map;
    }();
    return all;
}

// Hues of the accents of a generated palette, in the order of accentNames().
constexpr std::array<double, kAccentCount> kAccentHues{20, 5,   345, 300, 25,  10,  50,
                                                       95, 145, 180, 210, 235, 260, 285};

struct RoleTones {
    double dark;
    double light;
};
// HCT tones in PaletteRole order, from 0 (black) to 100 (white). A dark palette has its base at 16
// and climbs from Surface0 at 22 to text at 97; a light one has its base at 95 and falls from 90
// to 12. Mantle and crust are darker than the base in both.
constexpr std::array<RoleTones, kPaletteRoleCount> kRoleTones{{
    {16, 95},
    {12, 92},
    {9, 88},
    {22, 90},
    {28, 85},
    {34, 80},
    {46, 55},
    {60, 48},
    {72, 40},
    {80, 38},
    {88, 26},
    {97, 12},
}};

} // namespace

// The name's position in accentNames() is the index into `accents`: "mauve" is at 3, which gives
// "#8839ef" in latte. The match is case-sensitive, so "Mauve" yields an empty string.
QString Palette::accent(const QString& name) const {
    const qsizetype i = accentNames().indexOf(name);
    return i < 0 ? QString() : accents[std::size_t(i)];
}

// This order is the index for every accent array, so moving a name means moving its column in
// kPaletteRows and its hue in kAccentHues as well.
const QStringList& accentNames() {
    static const QStringList names{"rosewater", "flamingo", "pink",   "mauve",   "red",
                                   "maroon",    "peach",    "yellow", "green",   "teal",
                                   "sky",       "sapphire", "blue",   "lavender"};
    return names;
}

// Walks the table rather than the hash, because a QHash has no dependable order and the ids should
// keep that of the rows.
const QStringList& paletteIds() {
    static const QStringList ids = [] {
        QStringList list;
        for (const PaletteRow& row : kPaletteRows)
            list << QString::fromLatin1(row.id);
        return list;
    }();
    return ids;
}

// The result points into the shared hash, so callers must not delete it.
const Palette* findPalette(const QString& id) {
    const auto& all = palettes();
    const auto it = all.constFind(id);
    return it == all.cend() ? nullptr : &*it;
}

QString paletteLabel(const QString& id) {
    for (const PaletteLabel& l : kLabels)
        if (id == QLatin1String(l.id))
            return QString::fromUtf8(l.label);
    return {};
}

const std::vector<std::pair<QString, QStringList>>& paletteFamilies() {
    static const std::vector<std::pair<QString, QStringList>> families{
        {"Catppuccin", {"latte", "frappe", "macchiato", "mocha"}},
        {QString::fromUtf8("Rosé Pine"), {"rose-pine", "rose-pine-moon", "rose-pine-dawn"}},
        {"Tokyo Night", {"tokyo-night", "tokyo-storm", "tokyo-day"}},
        {"Gruvbox", {"gruvbox-dark", "gruvbox-light"}},
        {"Nord", {"nord"}},
        {"Dracula", {"dracula"}},
    };
    return families;
}

// An unknown palette and an unknown accent both give an empty string, so the caller cannot tell
// them apart.
QString paletteAccentHex(const QString& paletteId, const QString& accentName) {
    const Palette* p = findPalette(paletteId);
    return p ? p->accent(accentName) : QString();
}

// The seed gives only its hue and chroma; how light it is plays no part, since the tones come from
// fixed values. The accents do not depend on the seed at all.
Palette materialPalette(const QString& seedHex, bool dark) {
    // The argument of value_or() is evaluated even when the seed parses, so kDefaultSeedColor must
    // always be a readable colour.
    const std::uint32_t seed =
        parseHexColor(seedHex).value_or(*parseHexColor(QString::fromLatin1(kDefaultSeedColor)));
    const Hct hct = Hct::fromArgb(seed);
    const double h = hct.hue, c = hct.chroma;
    // A nearly grey seed (chroma under 12) keeps its neutrals that grey, while others are pulled
    // into 44 to 72. Chroma 5 gives neutral 5 and primary 24; chroma 20 gives 44 and 48; chroma 80
    // gives 72 and 80.
    const TonalPalette neutral(h, c < 12 ? c : std::clamp(c, 44.0, 72.0));
    const TonalPalette primary(h, c < 12 ? std::max(c, 24.0) : std::clamp(c, 48.0, 84.0));

    Palette p;
    p.dark = dark;
    p.defaultAccent = QStringLiteral("mauve");
    for (std::size_t i = 0; i < kRoleTones.size(); ++i)
        p.roles[i] = argbToHex(neutral.tone(dark ? kRoleTones[i].dark : kRoleTones[i].light));
    p.primary = argbToHex(primary.tone(dark ? 80 : 42));
    // Accents differ from each other only in hue, and are lighter on a dark palette than on a
    // light one so that they stand out from the base.
    for (std::size_t i = 0; i < kAccentHues.size(); ++i)
        p.accents[i] =
            argbToHex(dark ? Hct::toArgb(kAccentHues[i], 50, 80) : Hct::toArgb(kAccentHues[i], 60, 48));
    return p;
}

} // namespace tandry
