#pragma once

#include "ui/themeregistry.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QQmlPropertyMap>

#include <memory>

namespace tandry {

class SystemColorScheme;
class SystemReducedMotion;

// The active theme for QML, as one singleton whose properties all change together: `Theme.colors.text`,
// `Theme.colors.groupped.background`, `Theme.dark`, ... `colors` is a tree of property maps made once, so a
// binding reads one property (no copy of the whole set) and is told only when its own colour changes.
class ThemeBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QQmlPropertyMap* colors READ colors CONSTANT)
    Q_PROPERTY(qreal shadowOpacity READ shadowOpacity NOTIFY changed)
    Q_PROPERTY(QColor rootBackground READ rootBackground NOTIFY rootBackgroundChanged)
    // The user asked the system for reduced motion: animations show a still frame. Follows the desktop's
    // setting; tests may set it.
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)

public:
    // Uses the registry the application root owns; without one (tests), builds its own from default settings
    // and follows the desktop's colour scheme.
    // No default arguments: QML must build the singleton through create(), which a default constructor
    // would take precedence over.
    explicit ThemeBridge(ThemeRegistry* registry, QObject* parent = nullptr);
    ~ThemeBridge() override;

    static ThemeBridge* create(QQmlEngine*, QJSEngine*);
    // The registry handed to singletons created from now on (owned by the caller).
    static void useRegistry(ThemeRegistry* registry);

    QString id() const { return m_registry->activeId(); }
    bool dark() const { return m_registry->activeTheme().dark; }
    QQmlPropertyMap* colors() const { return m_colors; }
    qreal shadowOpacity() const { return m_registry->activeTheme().shadowOpacity(); }
    QColor rootBackground() const;
    ThemeRegistry* registry() const { return m_registry; }
    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);

    Q_INVOKABLE QColor color(const QString& key) const;
    Q_INVOKABLE void applyThemeChoice(const QString& preference, const QString& accent);
    Q_INVOKABLE void applyCustomSeed(const QString& seedHex);
    Q_INVOKABLE void applyAccentToAllThemes(const QString& accent);
    // Stands in for the desktop's scheme (tests, and the portal watcher).
    Q_INVOKABLE void setSystemDark(bool dark);
    // Stands in for a change the desktop's settings portal reports (tests, and the portal watcher).
    Q_INVOKABLE void applySystemSetting(const QString& settingNamespace, const QString& key,
                                        const QVariant& value);

Q_SIGNALS:
    void changed();
    void rootBackgroundChanged();
    void reducedMotionChanged();

private:
    void rebuild();

    std::unique_ptr<ThemeRegistry> m_ownRegistry;
    ThemeRegistry* m_registry = nullptr;
    SystemColorScheme* m_scheme = nullptr;
    SystemReducedMotion* m_motion = nullptr;
    QQmlPropertyMap* m_colors = nullptr;
    QHash<QString, QQmlPropertyMap*> m_groups; // "switch.track" -> its map
    bool m_reducedMotion = false;
};

// The QColor of a theme colour text (transparent for one that does not read).
QColor themeColor(const QString& text);

} // namespace tandry
