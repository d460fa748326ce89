/*
 * Carries the registry's active theme to QML. The registry is the one set through useRegistry()
 * or, failing that, one built here; its signals lead to rebuild(), which updates a lasting tree of
 * property maps. Choices made in QML go straight to the registry. Reduced motion takes a separate
 * path, from its own watcher to setReducedMotion().
 */
#include "themebridge.h"

#include "systemcolorscheme.h"
#include "systemreducedmotion.h"
#include "ui/csscolor.h"

namespace tandry {

namespace {
ThemeRegistry* g_registry = nullptr;
const FixedThemeSettings g_defaultSettings;
} // namespace

QColor themeColor(const QString& text) {
    // Text that does not parse becomes 0, which is fully transparent; fromRgba() keeps the alpha
    // that the plain QRgb constructor would drop.
    return QColor::fromRgba(parseCssColor(text).value_or(0));
}

ThemeBridge::ThemeBridge(ThemeRegistry* registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry) {
    // Only a bridge with its own registry watches the desktop's scheme; with a registry handed in,
    // m_scheme stays null.
    if (!m_registry) {
        m_scheme = new SystemColorScheme(this);
        m_ownRegistry = std::make_unique<ThemeRegistry>(g_defaultSettings, m_scheme->isDark());
        m_registry = m_ownRegistry.get();
        connect(m_scheme, &SystemColorScheme::darkChanged, this, &ThemeBridge::setSystemDark);
    }
    m_motion = new SystemReducedMotion(this);
    // The signal reports later changes only, so the starting value is read directly.
    m_reducedMotion = m_motion->isReduced();
    connect(m_motion, &SystemReducedMotion::reducedChanged, this, &ThemeBridge::setReducedMotion);
    connect(m_registry, &ThemeRegistry::activeThemeChanged, this, &ThemeBridge::rebuild);
    connect(m_registry, &ThemeRegistry::rootBackgroundChanged, this, &ThemeBridge::rootBackgroundChanged);
    // Fills the maps before the constructor ends, because `colors` is a CONSTANT property and QML
    // may keep the first pointer it reads.
    rebuild();
}

ThemeBridge::~ThemeBridge() = default;

ThemeBridge* ThemeBridge::create(QQmlEngine*, QJSEngine*) {
    // Made without a parent, since the QML engine takes ownership of what create() returns. The
    // registry is read once here, so a later useRegistry() leaves this bridge as it is.
    return new ThemeBridge(g_registry);
}

void ThemeBridge::useRegistry(ThemeRegistry* registry) {
    g_registry = registry;
}

QColor ThemeBridge::rootBackground() const {
    const QString painted = m_registry->rootBackground();
    // While no root background is painted, the theme's own background colour stands in.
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

void ThemeBridge::applySystemSetting(const QString& settingNamespace, const QString& key,
                                     const QVariant& value) {
    m_motion->applySetting(settingNamespace, key, value);
}

void ThemeBridge::setReducedMotion(bool reduced) {
    if (reduced == m_reducedMotion)
        return;
    m_reducedMotion = reduced;
    Q_EMIT reducedMotionChanged();
}

// The map holding the leaf of a dotted key ("switch.track.active" -> the "switch.track" map), made on first
// use.
static QQmlPropertyMap* groupFor(QQmlPropertyMap* root, QHash<QString, QQmlPropertyMap*>& groups,
                                 const QString& key) {
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot < 0)
        return root;
    const QString path = key.left(dot);
    if (QQmlPropertyMap* known = groups.value(path))
        return known;
    // Looking up the path itself yields the map one level up: for "switch.track.active" the path
    // is "switch.track", whose parent is the "switch" map, itself made under the root if needed.
    QQmlPropertyMap* parent = groupFor(root, groups, path);
    auto* group = new QQmlPropertyMap(parent);
    parent->insert(path.mid(path.lastIndexOf(u'.') + 1), QVariant::fromValue(static_cast<QObject*>(group)));
    groups.insert(path, group);
    return group;
}

void ThemeBridge::rebuild() {
    if (!m_colors)
        m_colors = new QQmlPropertyMap(this);
    const Theme& theme = m_registry->activeTheme();
    const QStringList& keys = themeColorKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        // The theme's values are matched to the keys by index alone, so both lists must keep the
        // same order and length.
        const QString& value = theme.values[std::size_t(i)];
        const QVariant v =
            key == u"shadow.opacity" ? QVariant(value.toDouble()) : QVariant(themeColor(value));
        QQmlPropertyMap* group = groupFor(m_colors, m_groups, key);
        // For a key without a dot lastIndexOf() gives -1, so the leaf is the whole key.
        const QString leaf = key.mid(key.lastIndexOf(u'.') + 1);
        // Writing only values that differ leaves bindings to unchanged colours alone.
        if (group->value(leaf) != v)
            group->insert(leaf, v);
    }
    Q_EMIT changed();
}

} // namespace tandry
