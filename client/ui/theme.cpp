/*
 * Turns one table of colour keys into complete themes. Each row holds the light value, the dark
 * value and a rule for deriving the colour from a palette, so light and dark copy a column, black
 * patches the dark column, and palette and custom themes run the rules through themeFromPalette. A
 * Theme stores just a list of values in row order; names are turned into positions by an index
 * built from the same table. Everything therefore rests on each builder adding exactly one value
 * per row, in table order.
 */
#include "ui/theme.h"

#include <QHash>

namespace tandry {

namespace {

// How a palette theme fills one key.
struct PaletteSource {
    // Selects which of the other fields count: role for Role, value for Accent and Fixed, value
    // and lightValue for ByDarkness, and none for Primary.
    enum Kind { Role, Accent, Primary, ByDarkness, Fixed } kind;
    // Base is only a filler for the other kinds; themeFromPalette reads this field for Role alone.
    PaletteRole role = PaletteRole::Base;
    const char* value = nullptr;      // accent name, or the fixed / dark value
    const char* lightValue = nullptr; // ByDarkness: the light value
};

// These small constructors keep each table row to one readable call and leave the unused fields at
// their defaults.
constexpr PaletteSource fromRole(PaletteRole r) {
    return {PaletteSource::Role, r};
}
// The name is not checked here; it is looked up in the palette when a theme is built, so a
// misspelt name shows up only then.
constexpr PaletteSource fromAccent(const char* name) {
    return {PaletteSource::Accent, PaletteRole::Base, name};
}
// Not the same as fromAccent: the colour follows the chosen accent, or the palette's default one,
// while fromAccent("blue") stays on the palette's blue whatever the user picks.
constexpr PaletteSource fromPrimary() {
    return {PaletteSource::Primary};
}
// Takes the dark value first, the reverse of the light, dark order of the columns in KeyRow. In
// the shadow.opacity row, "0.3" is for dark palettes and "0.12" for light ones; swapping them
// compiles without complaint.
constexpr PaletteSource byDarkness(const char* dark, const char* light) {
    return {PaletteSource::ByDarkness, PaletteRole::Base, dark, light};
}
// For values that must not vary between palettes, such as the white thumb of an active switch.
constexpr PaletteSource fixed(const char* value) {
    return {PaletteSource::Fixed, PaletteRole::Base, value};
}

// One row per colour key. A row's place in the table is its position in every Theme, so inserting
// or moving a row is fine as long as all themes are built from the table, but a list of values
// stored elsewhere in the old order would no longer fit.
struct KeyRow {
    // Must be unique: with a repeated key the name index would point at the later row, and the
    // earlier value could no longer be reached by name.
    const char* key;
    // The two columns are complete themes in themselves and need not agree with the palette rule:
    // button.primary.background is #000000 in both, while palettes use their text colour.
    const char* light;
    const char* dark;
    // Has no effect on the light, dark and black themes, which read the columns only.
    PaletteSource palette;
};

// clang-format off
const KeyRow kKeys[] = {
    {"text", "#000000", "#ffffff", fromRole(PaletteRole::Text)},
    {"textDestructive", "#F44336", "#F48FB1", fromAccent("red")},
    {"textSecondary", "#49454F", "#CAC4D0", fromRole(PaletteRole::Subtext0)},
    {"textLink", "#007AFF", "#0A84FF", fromPrimary()},
    {"warningCritical", "#FF3B30", "#FF453A", fromAccent("red")},
    {"warning", "#8E8E93", "#8E8E93", fromRole(PaletteRole::Overlay1)},
    {"success", "#34C759", "#32D74B", fromAccent("green")},
    {"primary", "#007AFF", "#0A84FF", fromPrimary()},
    {"background", "#ffffff", "#1a1a1a", fromRole(PaletteRole::Base)},
    {"border", "#eaeaea", "#48484A", fromRole(PaletteRole::Surface0)},
    {"surface", "#ffffff", "#1a1a1a", fromRole(PaletteRole::Base)},
    {"surfaceRipple", "rgba(0, 0, 0, 0.08)", "rgba(255, 255, 255, 0.08)", byDarkness("rgba(255, 255, 255, 0.08)", "rgba(0, 0, 0, 0.08)")},
    {"surfacePressed", "#f0f0f2", "#252525", fromRole(PaletteRole::Surface0)},
    {"surfaceSelected", "#eaeaea", "#252525", fromRole(PaletteRole::Surface1)},
    {"surfacePressedOverlay", "transparent", "transparent", fromRole(PaletteRole::Surface0)},
    {"surfaceHigh", "#F8F8F8", "#1f1f1f", fromRole(PaletteRole::Mantle)},
    {"surfaceHighest", "#f0f0f0", "#252525", fromRole(PaletteRole::Surface0)},
    {"divider", "#eaeaea", "#252525", fromRole(PaletteRole::Surface0)},
    {"shadow.color", "rgba(0, 0, 0, 0.1)", "rgba(0, 0, 0, 0.1)", fixed("#000000")},
    {"shadow.opacity", "0.1", "0.1", byDarkness("0.3", "0.12")},
    {"groupped.background", "#F5F5F5", "#1f1f1f", fromRole(PaletteRole::Mantle)},
    {"groupped.chevron", "#49454F", "#CAC4D0", fromRole(PaletteRole::Overlay0)},
    {"groupped.sectionTitle", "#49454F", "#CAC4D0", fromRole(PaletteRole::Subtext0)},
    {"header.background", "#ffffff", "#1a1a1a", fromRole(PaletteRole::Base)},
    {"header.tint", "#18171C", "#ffffff", fromRole(PaletteRole::Text)},
    {"switch.track.active", "#007AFF", "#0A84FF", fromPrimary()},
    {"switch.track.inactive", "#dddddd", "#3a393f", fromRole(PaletteRole::Surface2)},
    {"switch.thumb.active", "#FFFFFF", "#FFFFFF", fixed("#FFFFFF")},
    {"switch.thumb.inactive", "#767577", "#767577", fromRole(PaletteRole::Overlay0)},
    {"fab.background", "#000000", "#FFFFFF", fromRole(PaletteRole::Text)},
    {"fab.backgroundPressed", "#1a1a1a", "#f0f0f0", fromRole(PaletteRole::Subtext1)},
    {"fab.icon", "#FFFFFF", "#000000", fromRole(PaletteRole::Base)},
    {"radio.active", "#007AFF", "#0A84FF", fromPrimary()},
    {"radio.inactive", "#C0C0C0", "#48484A", fromRole(PaletteRole::Overlay0)},
    {"radio.dot", "#007AFF", "#0A84FF", fromPrimary()},
    {"modal.border", "rgba(0, 0, 0, 0.1)", "rgba(255, 255, 255, 0.1)", byDarkness("rgba(255, 255, 255, 0.1)", "rgba(0, 0, 0, 0.1)")},
    {"button.primary.background", "#000000", "#000000", fromRole(PaletteRole::Text)},
    {"button.primary.tint", "#FFFFFF", "#FFFFFF", fromRole(PaletteRole::Base)},
    {"button.primary.disabled", "#C0C0C0", "#C0C0C0", fromRole(PaletteRole::Overlay0)},
    {"button.secondary.tint", "#666666", "#8E8E93", fromRole(PaletteRole::Subtext0)},
    {"input.background", "#F5F5F5", "#1f1f1f", fromRole(PaletteRole::Surface0)},
    {"input.text", "#000000", "#FFFFFF", fromRole(PaletteRole::Text)},
    {"input.placeholder", "#999999", "#8E8E93", fromRole(PaletteRole::Overlay1)},
    {"box.warning.background", "#FFF8F0", "rgba(255, 159, 10, 0.15)", fromRole(PaletteRole::Surface0)},
    {"box.warning.border", "#FF9500", "#FF9F0A", fromAccent("peach")},
    {"box.warning.text", "#FF9500", "#FFAB00", fromAccent("peach")},
    {"box.error.background", "#FFF0F0", "rgba(255, 69, 58, 0.15)", fromRole(PaletteRole::Surface0)},
    {"box.error.border", "#FF3B30", "#FF453A", fromAccent("red")},
    {"box.error.text", "#FF3B30", "#FF6B6B", fromAccent("red")},
    {"status.connected", "#34C759", "#34C759", fromAccent("green")},
    {"status.connecting", "#007AFF", "#0A84FF", fromPrimary()},
    {"status.disconnected", "#999999", "#8E8E93", fromRole(PaletteRole::Overlay0)},
    {"status.error", "#FF3B30", "#FF453A", fromAccent("red")},
    {"status.default", "#8E8E93", "#8E8E93", fromRole(PaletteRole::Overlay1)},
    {"permission.default", "#8E8E93", "#8E8E93", fromRole(PaletteRole::Overlay1)},
    {"permission.acceptEdits", "#007AFF", "#0A84FF", fromPrimary()},
    {"permission.bypass", "#FF9500", "#FF9F0A", fromAccent("peach")},
    {"permission.plan", "#34C759", "#32D74B", fromAccent("green")},
    {"permission.readOnly", "#8B8B8D", "#98989D", fromRole(PaletteRole::Overlay0)},
    {"permission.safeYolo", "#FF6B35", "#FF7A4C", fromAccent("maroon")},
    {"permission.yolo", "#DC143C", "#FF453A", fromAccent("red")},
    {"permissionButton.allow.background", "#34C759", "#32D74B", fromAccent("green")},
    {"permissionButton.allow.text", "#FFFFFF", "#FFFFFF", fromRole(PaletteRole::Base)},
    {"permissionButton.deny.background", "#FF3B30", "#FF453A", fromAccent("red")},
    {"permissionButton.deny.text", "#FFFFFF", "#FFFFFF", fromRole(PaletteRole::Base)},
    {"permissionButton.allowAll.background", "#007AFF", "#0A84FF", fromPrimary()},
    {"permissionButton.allowAll.text", "#FFFFFF", "#FFFFFF", fromRole(PaletteRole::Base)},
    {"permissionButton.inactive.background", "#E5E5EA", "#0a0a0a", fromRole(PaletteRole::Surface0)},
    {"permissionButton.inactive.border", "#D1D1D6", "#1a1a1a", fromRole(PaletteRole::Surface1)},
    {"permissionButton.inactive.text", "#8E8E93", "#8E8E93", fromRole(PaletteRole::Overlay1)},
    {"permissionButton.selected.background", "#F2F2F7", "#0d0d0d", fromRole(PaletteRole::Surface1)},
    {"permissionButton.selected.border", "#D1D1D6", "#1a1a1a", fromRole(PaletteRole::Surface2)},
    {"permissionButton.selected.text", "#3C3C43", "#FFFFFF", fromRole(PaletteRole::Text)},
    {"diff.outline", "#E0E0E0", "#30363D", fromRole(PaletteRole::Surface1)},
    {"diff.success", "#28A745", "#3FB950", fromAccent("green")},
    {"diff.error", "#DC3545", "#F85149", fromAccent("red")},
    {"diff.addedBg", "#E6FFED", "#0D2E1F", fromRole(PaletteRole::Surface0)},
    {"diff.addedBorder", "#34D058", "#3FB950", fromAccent("green")},
    {"diff.addedText", "#24292E", "#C9D1D9", fromRole(PaletteRole::Text)},
    {"diff.removedBg", "#FFEEF0", "#3F1B23", fromRole(PaletteRole::Surface0)},
    {"diff.removedBorder", "#D73A49", "#F85149", fromAccent("red")},
    {"diff.removedText", "#24292E", "#C9D1D9", fromRole(PaletteRole::Text)},
    {"diff.contextBg", "#F6F8FA", "#161B22", fromRole(PaletteRole::Mantle)},
    {"diff.contextText", "#586069", "#8B949E", fromRole(PaletteRole::Subtext0)},
    {"diff.lineNumberBg", "#F6F8FA", "#161B22", fromRole(PaletteRole::Mantle)},
    {"diff.lineNumberText", "#959DA5", "#6E7681", fromRole(PaletteRole::Overlay0)},
    {"diff.hunkHeaderBg", "#F1F8FF", "#161B22", fromRole(PaletteRole::Mantle)},
    {"diff.hunkHeaderText", "#005CC5", "#58A6FF", fromAccent("blue")},
    {"diff.leadingSpaceDot", "#E8E8E8", "#2A2A2A", fromRole(PaletteRole::Surface1)},
    {"diff.inlineAddedBg", "#ACFFA6", "#2A5A2A", fromAccent("green")},
    {"diff.inlineAddedText", "#0A3F0A", "#7AFF7A", fromRole(PaletteRole::Base)},
    {"diff.inlineRemovedBg", "#FFCECB", "#5A2A2A", fromAccent("red")},
    {"diff.inlineRemovedText", "#5A0A05", "#FF7A7A", fromRole(PaletteRole::Base)},
    {"userMessageBackground", "#f0eee6", "#1f1f1f", fromRole(PaletteRole::Surface0)},
    {"userMessageText", "#000000", "#FFFFFF", fromRole(PaletteRole::Text)},
    {"agentMessageText", "#000000", "#FFFFFF", fromRole(PaletteRole::Text)},
    {"agentEventText", "#666666", "#8E8E93", fromRole(PaletteRole::Subtext0)},
    {"syntaxKeyword", "#1d4ed8", "#569CD6", fromAccent("mauve")},
    {"syntaxString", "#059669", "#CE9178", fromAccent("green")},
    {"syntaxComment", "#6b7280", "#6A9955", fromRole(PaletteRole::Overlay0)},
    {"syntaxNumber", "#0891b2", "#B5CEA8", fromAccent("peach")},
    {"syntaxFunction", "#9333ea", "#DCDCAA", fromAccent("blue")},
    {"syntaxBracket1", "#ff6b6b", "#FFD700", fromAccent("red")},
    {"syntaxBracket2", "#4ecdc4", "#DA70D6", fromAccent("teal")},
    {"syntaxBracket3", "#45b7d1", "#179FFF", fromAccent("sky")},
    {"syntaxBracket4", "#f7b731", "#FF8C00", fromAccent("yellow")},
    {"syntaxBracket5", "#5f27cd", "#00FF00", fromAccent("lavender")},
    {"syntaxDefault", "#374151", "#D4D4D4", fromRole(PaletteRole::Text)},
    {"gitBranchText", "#6b7280", "#8E8E93", fromRole(PaletteRole::Subtext0)},
    {"gitFileCountText", "#6b7280", "#8E8E93", fromRole(PaletteRole::Subtext0)},
    {"gitAddedText", "#22c55e", "#34C759", fromAccent("green")},
    {"gitRemovedText", "#ef4444", "#FF453A", fromAccent("red")},
    {"terminal.background", "#1E1E1E", "#252525", fromRole(PaletteRole::Crust)},
    {"terminal.prompt", "#34C759", "#32D74B", fromAccent("green")},
    {"terminal.command", "#E0E0E0", "#E0E0E0", fromRole(PaletteRole::Text)},
    {"terminal.stdout", "#E0E0E0", "#E0E0E0", fromRole(PaletteRole::Text)},
    {"terminal.stderr", "#FFB86C", "#FFB86C", fromAccent("peach")},
    {"terminal.error", "#FF5555", "#FF6B6B", fromAccent("red")},
    {"terminal.emptyOutput", "#6272A4", "#7B7B93", fromRole(PaletteRole::Overlay0)},
    {"rooms.bg", "#ffffff", "#1a1a1a", fromRole(PaletteRole::Base)},
    {"rooms.sidebar", "#F2F2F7", "#1f1f1f", fromRole(PaletteRole::Mantle)},
    {"rooms.surface1", "#F2F2F7", "#242424", fromRole(PaletteRole::Surface0)},
    {"rooms.surface2", "#E5E5EA", "#2e2e2e", fromRole(PaletteRole::Surface1)},
    {"rooms.divider", "#E5E5EA", "#252525", fromRole(PaletteRole::Surface0)},
    {"rooms.text", "#000000", "#ffffff", fromRole(PaletteRole::Text)},
    {"rooms.textDim", "#3C3C43", "#CAC4D0", fromRole(PaletteRole::Subtext0)},
    {"rooms.textFaint", "#8E8E93", "#8a8791", fromRole(PaletteRole::Overlay0)},
    {"rooms.accent", "#007AFF", "#0A84FF", fromPrimary()},
    {"rooms.onAccent", "#ffffff", "#08182e", fromRole(PaletteRole::Base)},
    {"rooms.alert", "#FF3B30", "#ff4d4f", fromAccent("red")},
    {"rooms.peach", "#C4692B", "#f5a97f", fromAccent("peach")},
    {"rooms.green", "#2E8B57", "#a6da95", fromAccent("green")},
    {"rooms.blue", "#007AFF", "#0A84FF", fromPrimary()},
    {"rooms.teal", "#12958A", "#8bd5ca", fromAccent("teal")},
    {"rooms.yellow", "#B07A00", "#eed49f", fromAccent("yellow")},
    {"rooms.lavender", "#6A5ACD", "#b7bdf8", fromAccent("lavender")},
    {"rooms.danger", "#D7263D", "#ed8796", fromAccent("red")},
};
// clang-format on

struct Override {
    // Has to match a table key exactly, since setColor drops unknown keys without a word and the
    // dark value would stay.
    const char* key;
    const char* value;
};

// Lists what black changes on top of dark: mostly surfaces. None of the accent-bearing keys
// appears, so black starts with dark's #0A84FF for them. userMessageBackground has the same blue
// but is not an accent-bearing key, so it is not part of what an accent choice recolours.
const Override kBlackOverrides[] = {
    {"background", "#000000"},
    {"surface", "#000000"},
    {"surfacePressed", "#141414"},
    {"surfaceSelected", "#1c1c1e"},
    {"surfacePressedOverlay", "transparent"},
    {"surfaceHigh", "#0c0c0c"},
    {"surfaceHighest", "#1c1c1e"},
    {"divider", "#1c1c1e"},
    {"header.background", "#000000"},
    {"groupped.background", "#000000"},
    {"input.background", "#1c1c1e"},
    {"userMessageBackground", "#0A84FF"},
    {"userMessageText", "#FFFFFF"},
    {"terminal.background", "#1c1c1e"},
    {"rooms.bg", "#000000"},
    {"rooms.sidebar", "#000000"},
    {"rooms.surface1", "#1c1c1e"},
    {"rooms.surface2", "#2a2a2a"},
    {"rooms.divider", "#1c1c1e"},
};

// Built once, on first use, from themeColorKeys, so lookups by name do not search the table. C++
// makes the initialisation of a local static thread-safe, and nothing changes the map afterwards.
const QHash<QString, int>& keyIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        const QStringList& keys = themeColorKeys();
        for (int i = 0; i < keys.size(); ++i)
            map.insert(keys[i], i);
        return map;
    }();
    return index;
}

// Copies one column from top to bottom, so values[i] belongs to row i. The flag both picks the
// column and is stored in the theme.
Theme fromColumn(bool dark) {
    Theme theme;
    theme.dark = dark;
    for (const KeyRow& row : kKeys)
        theme.values.push_back(QString::fromLatin1(dark ? row.dark : row.light));
    return theme;
}

} // namespace

// The list is created on first use and lives until the program ends, so callers may keep the
// reference. Its order is the table's order and gives the positions used in Theme::values.
const QStringList& themeColorKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const KeyRow& row : kKeys)
            list << QString::fromLatin1(row.key);
        return list;
    }();
    return keys;
}

// Returns the key's position, or -1 if there is none: "primary" is the eighth row and gives 7. The
// comparison is exact, including case. The view is copied into a QString because the hash is keyed
// by that type.
int themeColorIndex(QStringView key) {
    return keyIndex().value(key.toString(), -1);
}

// Names the keys that take the accent colour. The list is written out by hand and must stay equal
// to the set of rows marked fromPrimary(): a row missing here would get the accent when a palette
// theme is built but would be passed over by code that recolours through this list.
const QStringList& accentBearingKeys() {
    static const QStringList keys{"primary",
                                  "textLink",
                                  "radio.active",
                                  "radio.dot",
                                  "switch.track.active",
                                  "status.connecting",
                                  "permission.acceptEdits",
                                  "permissionButton.allowAll.background",
                                  "rooms.accent",
                                  "rooms.blue"};
    return keys;
}

// Gives an empty string for an unknown key and also for a theme without values, such as the one
// buildPaletteTheme returns for an unknown id, so callers need no check before asking.
QString Theme::color(QStringView key) const {
    const int i = themeColorIndex(key);
    // i is tested for being negative before the cast, since -1 as a size_t would become a huge
    // number.
    return i < 0 || std::size_t(i) >= values.size() ? QString() : values[std::size_t(i)];
}

// Replaces an existing value and never adds one, so the list keeps its length and order. Unknown
// keys and empty themes are ignored silently.
void Theme::setColor(QStringView key, const QString& value) {
    const int i = themeColorIndex(key);
    if (i >= 0 && std::size_t(i) < values.size())
        values[std::size_t(i)] = value;
}

double Theme::shadowOpacity() const {
    return color(u"shadow.opacity").toDouble();
}

Theme lightTheme() {
    return fromColumn(false);
}
Theme darkTheme() {
    return fromColumn(true);
}

// Starts from the full dark column and then patches it, so a key that is not overridden follows
// any later change to dark. For example background goes from #1a1a1a to #000000, while text keeps
// dark's #ffffff.
Theme blackTheme() {
    Theme theme = fromColumn(true);
    for (const Override& o : kBlackOverrides)
        theme.setColor(QString::fromLatin1(o.key), QString::fromLatin1(o.value));
    return theme;
}

// Runs each row's rule against the palette. Both the named palettes and the seed-based ones come
// through here, so a change to a rule alters all of them but not light, dark or black.
Theme themeFromPalette(const Palette& palette) {
    // An explicit primary wins over the default accent. It is settled once before the loop, so all
    // rows marked Primary get the same colour.
    const QString primary = palette.primary.value_or(palette.accent(palette.defaultAccent));
    Theme theme;
    theme.dark = palette.dark;
    for (const KeyRow& row : kKeys) {
        const PaletteSource& s = row.palette;
        // Every case must add exactly one value. A new kind without a case would add nothing and
        // shift each later colour to the key before it, with no error at run time.
        switch (s.kind) {
        case PaletteSource::Role:
            theme.values.push_back(palette.role(s.role));
            break;
        case PaletteSource::Accent:
            // What the palette returns is stored unchecked, even an empty string.
            theme.values.push_back(palette.accent(QLatin1String(s.value)));
            break;
        case PaletteSource::Primary:
            theme.values.push_back(primary);
            break;
        case PaletteSource::ByDarkness:
            // The palette's own darkness decides, not the system's: surfaceRipple becomes a white
            // veil on a dark palette and a black one on a light palette.
            theme.values.push_back(QLatin1String(palette.dark ? s.value : s.lightValue));
            break;
        case PaletteSource::Fixed:
            theme.values.push_back(QLatin1String(s.value));
            break;
        }
    }
    return theme;
}

// Builds a named palette theme, with its primary colour replaced if an accent is named. mocha with
// "green" gives #a6e3a1 as primary; without a name it gives mocha's default #cba6f7. Rows tied to
// a named accent, such as success, are the same in both cases.
Theme buildPaletteTheme(const QString& paletteId, const QString& accentName) {
    // An unknown id ends in a default Theme whose values are empty, which callers can test for.
    const Palette* found = findPalette(paletteId);
    if (!found)
        return {};
    // Works on a copy because findPalette returns a pointer to a const palette that later calls
    // will use again.
    Palette palette = *found;
    if (!accentName.isEmpty()) {
        // An accent the palette does not have comes back empty and is ignored, so a stale or
        // misspelt name falls back to the palette's own primary instead of blanking the accent
        // keys.
        if (const QString hex = palette.accent(accentName); !hex.isEmpty())
            palette.primary = hex;
    }
    return themeFromPalette(palette);
}

// Light and dark custom themes come from the same seed through two separate calls. The generated
// palette then follows the same rules as the named ones, so custom themes have the same keys in
// the same order.
Theme buildCustomTheme(const QString& seedHex, bool dark) {
    return themeFromPalette(materialPalette(seedHex, dark));
}

} // namespace tandry
