#pragma once

#include <QDBusVariant>
#include <QObject>

namespace tandry {

// Whether the user asked the desktop for reduced motion. Qt 6.4 has no such hint, so this reads the
// freedesktop settings portal (GNOME's animations switch, KDE's animation speed) and follows its changes;
// without a portal or either setting, motion is full.
class SystemReducedMotion : public QObject {
    Q_OBJECT
public:
    explicit SystemReducedMotion(QObject* parent = nullptr);
    bool isReduced() const { return m_reduced; }
    // One setting as the portal reports it; settings that say nothing about motion are ignored.
    void applySetting(const QString& settingNamespace, const QString& key, const QVariant& value);

Q_SIGNALS:
    void reducedChanged(bool reduced);

private Q_SLOTS:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    bool m_reduced = false;
};

} // namespace tandry
