/*
 * Builds every theme once from the stored settings, then tracks which one is shown and what colour
 * lies behind the root view. The constructor fills the theme table, copies each theme's background
 * into a separate table, and only then applies the stored accent. Later setters edit the theme
 * table in place and emit activeThemeChanged when the shown theme is affected. Root painting reads
 * the copied backgrounds, so it is independent of later edits to the theme table.
 */
#include "ui/themeregistry.h"

namespace tandry {

namespace {

const QString kAdaptive = QStringLiteral("adaptive");
const QString kDefaultAccent = QStringLiteral("default");

// An accent name that is not listed, including an empty one, falls back to "default" here, so
// stored text needs no check beforehand.
QString normalisedAccent(const QString& accent) {
    return accentNames().contains(accent) ? accent : kDefaultAccent;
}

} // namespace

const QStringList& themeIds() {
    static const QStringList ids =
        QStringList{"light", "dark", "black"} + paletteIds() + QStringList{"custom-light", "custom-dark"};
    return ids;
}

bool isThemeId(const QString& id) {
    return themeIds().contains(id);
}

bool isThemePreference(const QString& preference) {
    return preference == kAdaptive || isThemeId(preference);
}

std::optional<bool> darkFromPortalColorScheme(uint value) {
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

// Named accents come from the latte palette for light themes and from mocha for dark ones.
// "default" means a fixed blue for the built-in themes, mauve for the custom ones and the
// palette's own default elsewhere: "black" with "default" gives #0A84FF. An unknown theme id gives
// an empty string, which applyAccentToAllThemes skips.
QString resolveAccentHex(const QString& themeId, const QString& accent) {
    const QString name = normalisedAccent(accent);
    const bool isDefault = name == kDefaultAccent;
    if (themeId == u"light")
        return isDefault ? QStringLiteral("#007AFF") : paletteAccentHex("latte", name);
    if (themeId == u"dark" || themeId == u"black")
        return isDefault ? QStringLiteral("#0A84FF") : paletteAccentHex("mocha", name);
    if (themeId == u"custom-light")
        return paletteAccentHex("latte", isDefault ? QStringLiteral("mauve") : name);
    if (themeId == u"custom-dark")
        return paletteAccentHex("mocha", isDefault ? QStringLiteral("mauve") : name);
    if (const Palette* p = findPalette(themeId))
        return p->accent(isDefault ? p->defaultAccent : name);
    return {};
}

ThemeRegistry::ThemeRegistry(const ThemeSettingsSource& settings, bool systemDark, QObject* parent)
    : QObject(parent)
    , m_systemDark(systemDark) {
    m_setupPreference = settings.themePreference();
    if (!isThemePreference(m_setupPreference))
        m_setupPreference = kAdaptive;

    m_themes.insert(QStringLiteral("light"), lightTheme());
    m_themes.insert(QStringLiteral("dark"), darkTheme());
    m_themes.insert(QStringLiteral("black"), blackTheme());
    for (const QString& id : paletteIds())
        m_themes.insert(id, buildPaletteTheme(id));
    m_themes.insert(QStringLiteral("custom-light"), buildCustomTheme(settings.customSeedColor(), false));
    m_themes.insert(QStringLiteral("custom-dark"), buildCustomTheme(settings.customSeedColor(), true));
    for (auto it = m_themes.cbegin(); it != m_themes.cend(); ++it)
        m_setupBackgrounds.insert(it.key(), it.value().color(u"groupped.background"));

    m_adaptive = m_setupPreference == kAdaptive;
    if (!m_adaptive)
        m_fixedId = m_setupPreference;
    // Comes last because it compares each theme with activeId(), which needs m_adaptive and
    // m_fixedId set.
    applyAccentToAllThemes(settings.accentColor());
}

// The reference points into m_themes, so copy the theme if it must outlast a change to the table.
// The fallback relies on the constructor having inserted "light".
const Theme& ThemeRegistry::theme(const QString& id) const {
    const auto it = m_themes.constFind(id);
    return it == m_themes.cend() ? m_themes.find(QStringLiteral("light")).value() : it.value();
}

QString ThemeRegistry::activeId() const {
    if (m_adaptive)
        return m_systemDark ? QStringLiteral("dark") : QStringLiteral("light");
    return m_fixedId;
}

void ThemeRegistry::setSystemDark(bool dark) {
    if (dark == m_systemDark)
        return;
    // Remembered even under a fixed theme, so a later switch to "adaptive" starts from the current
    // scheme.
    m_systemDark = dark;
    if (m_adaptive) {
        // The window behind the content follows the scheme too, or a resize would flash the old colour.
        paintBackgroundFor(activeId());
        Q_EMIT activeThemeChanged();
    }
}

void ThemeRegistry::applyAccentToAllThemes(const QString& accent) {
    const QString active = activeId();
    bool activeChanged = false;
    for (const QString& id : themeIds()) {
        // Custom themes take their colours wholly from the seed, so the accent leaves them alone.
        if (id.startsWith(u"custom-"))
            continue;
        const QString hex = resolveAccentHex(id, accent);
        if (hex.isEmpty())
            continue;
        Theme& theme = m_themes[id];
        for (const QString& key : accentBearingKeys()) {
            // Comparing first keeps a repeated accent silent, and the flag merges many key changes
            // into one signal.
            if (theme.color(key) != hex) {
                theme.setColor(key, hex);
                activeChanged = activeChanged || id == active;
            }
        }
    }
    if (activeChanged)
        Q_EMIT activeThemeChanged();
}

void ThemeRegistry::applyCustomSeed(const QString& seedHex) {
    m_themes.insert(QStringLiteral("custom-light"), buildCustomTheme(seedHex, false));
    m_themes.insert(QStringLiteral("custom-dark"), buildCustomTheme(seedHex, true));
    if (activeId().startsWith(u"custom-"))
        Q_EMIT activeThemeChanged();
}

void ThemeRegistry::applyThemeChoice(const QString& preference, const QString& accent) {
    applyAccentToAllThemes(accent);
    const QString chosen = isThemePreference(preference) ? preference : kAdaptive;
    // Choosing "adaptive" keeps the last fixed id. Since setActive compares resolved ids, going
    // from "dark" to "adaptive" on a dark system emits nothing.
    setActive(chosen == kAdaptive, chosen == kAdaptive ? m_fixedId : chosen);
    paintBackgroundFor(activeId());
}

// Follows the preference read in the constructor, even after applyThemeChoice has picked another
// theme.
void ThemeRegistry::setRootBackgroundColor() {
    paintBackgroundFor(m_setupPreference == kAdaptive
                           ? (m_systemDark ? QStringLiteral("dark") : QStringLiteral("light"))
                           : m_setupPreference);
}

void ThemeRegistry::setActive(bool adaptive, const QString& fixedId) {
    const QString before = activeId();
    m_adaptive = adaptive;
    m_fixedId = fixedId;
    if (activeId() != before)
        Q_EMIT activeThemeChanged();
}

void ThemeRegistry::paintBackgroundFor(const QString& id) {
    const QString color = m_setupBackgrounds.value(id, m_setupBackgrounds.value(QStringLiteral("light")));
    if (color == m_rootBackground)
        return;
    m_rootBackground = color;
    Q_EMIT rootBackgroundChanged(color);
}

} // namespace tandry
