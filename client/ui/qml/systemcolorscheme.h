#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace tandry {

// Whether the desktop prefers a dark scheme. Qt 6.4 has no colour-scheme hint, so this asks the freedesktop
// settings portal ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light) and follows its changes;
// with no portal or no preference it judges by the lightness of the application palette's window colour.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QObject* parent = nullptr);
    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void darkChanged(bool dark);

private Q_SLOTS:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    static bool paletteIsDark();
    void set(bool dark);

    bool m_dark = false;
};

} // namespace tandry
