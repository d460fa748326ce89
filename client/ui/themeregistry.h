#pragma once

#include "ui/theme.h"
#include "ui/themesettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandry {

// light, dark, black, the 14 palette ids, custom-light, custom-dark.
const QStringList& themeIds();
bool isThemeId(const QString& id);
// A theme id or "adaptive".
bool isThemePreference(const QString& preference);

// The freedesktop portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else no
// preference.
std::optional<bool> darkFromPortalColorScheme(uint value);

// The accent colour a theme shows for an accent choice ("default" or an accent name).
QString resolveAccentHex(const QString& themeId, const QString& accent);

// The 19 registered themes and which one is shown. Built once from the stored settings; changed by the
// appearance choices and, under "adaptive", by the system's light or dark scheme.
class ThemeRegistry : public QObject {
    Q_OBJECT
public:
    ThemeRegistry(const ThemeSettingsSource& settings, bool systemDark, QObject* parent = nullptr);

    // The registered theme of that id; the light theme for an unknown id.
    const Theme& theme(const QString& id) const;
    QString activeId() const;
    const Theme& activeTheme() const { return theme(activeId()); }
    bool adaptive() const { return m_adaptive; }
    bool systemDark() const { return m_systemDark; }
    // The colour last painted behind the root view.
    QString rootBackground() const { return m_rootBackground; }

    void setSystemDark(bool dark);
    void applyAccentToAllThemes(const QString& accent);
    void applyCustomSeed(const QString& seedHex);
    void applyThemeChoice(const QString& preference, const QString& accent);
    // Paints for the preference read at set-up ("adaptive" by the current system scheme).
    void setRootBackgroundColor();

Q_SIGNALS:
    // The active theme's id or any of its colours changed.
    void activeThemeChanged();
    void rootBackgroundChanged(const QString& color);

private:
    void paintBackgroundFor(const QString& id);
    void setActive(bool adaptive, const QString& fixedId);

    QHash<QString, Theme> m_themes;
    QHash<QString, QString> m_setupBackgrounds;
    QString m_setupPreference;
    QString m_fixedId = QStringLiteral("light");
    QString m_rootBackground;
    bool m_adaptive = true;
    bool m_systemDark = false;
};

} // namespace tandry
