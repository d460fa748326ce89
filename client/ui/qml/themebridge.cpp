#include "themebridge.h"

#include "systemcolorscheme.h"
#include "ui/csscolor.h"

namespace tandry {

namespace {
ThemeRegistry* g_registry = nullptr;
const FixedThemeSettings g_defaultSettings;
} // namespace

QColor themeColor(const QString& text) {
    return QColor::fromRgba(parseCssColor(text).value_or(0));
}

ThemeBridge::ThemeBridge(ThemeRegistry* registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry) {
    if (!m_registry) {
        m_scheme = new SystemColorScheme(this);
        m_ownRegistry = std::make_unique<ThemeRegistry>(g_defaultSettings, m_scheme->isDark());
        m_registry = m_ownRegistry.get();
        connect(m_scheme, &SystemColorScheme::darkChanged, this, &ThemeBridge::setSystemDark);
    }
    connect(m_registry, &ThemeRegistry::activeThemeChanged, this, &ThemeBridge::rebuild);
    connect(m_registry, &ThemeRegistry::rootBackgroundChanged, this, &ThemeBridge::rootBackgroundChanged);
    rebuild();
}

ThemeBridge::~ThemeBridge() = default;

ThemeBridge* ThemeBridge::create(QQmlEngine*, QJSEngine*) {
    return new ThemeBridge(g_registry);
}

void ThemeBridge::useRegistry(ThemeRegistry* registry) {
    g_registry = registry;
}

QColor ThemeBridge::rootBackground() const {
    const QString painted = m_registry->rootBackground();
    return themeColor(painted.isEmpty() ? m_registry->activeTheme().color(u"groupped.background") : painted);
}

QColor ThemeBridge::color(const QString& key) const {
    return themeColor(m_registry->activeTheme().color(key));
}

void ThemeBridge::applyThemeChoice(const QString& preference, const QString& accent) {
    m_registry->applyThemeChoice(preference, accent);
}

void ThemeBridge::applyCustomSeed(const QString& seedHex) {
    m_registry->applyCustomSeed(seedHex);
}

void ThemeBridge::applyAccentToAllThemes(const QString& accent) {
    m_registry->applyAccentToAllThemes(accent);
}

void ThemeBridge::setSystemDark(bool dark) {
    m_registry->setSystemDark(dark);
}

// Nested maps, so that QML reads "switch.track.active" as Theme.colors.switch.track.active.
static void insertPath(QVariantMap& map, QStringView path, const QVariant& value) {
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0) {
        map.insert(path.toString(), value);
        return;
    }
    const QString head = path.left(dot).toString();
    QVariantMap child = map.value(head).toMap();
    insertPath(child, path.mid(dot + 1), value);
    map.insert(head, child);
}

void ThemeBridge::rebuild() {
    const Theme& theme = m_registry->activeTheme();
    QVariantMap colors;
    const QStringList& keys = themeColorKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& value = theme.values[std::size_t(i)];
        insertPath(colors, keys[i],
                   keys[i] == u"shadow.opacity" ? QVariant(value.toDouble()) : QVariant(themeColor(value)));
    }
    m_colors = colors;
    Q_EMIT changed();
}

} // namespace tandry
