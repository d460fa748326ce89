#pragma once

#include "store/settings.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tandry {

class KeyValueStore;

// What the client keeps between runs: settings, local settings, profile, drafts, permission modes and short
// text hand-overs, each under its fixed key of the default key-value instance. Loads never fail: what cannot
// be read gives defaults or empty values.
class Persistence {
public:
    struct StoredSettings {
        Settings settings;
        std::optional<double> version;
    };

    // `store` must outlive this object. `now` (ms since the epoch) and `random` (0..35) feed temp-text ids.
    explicit Persistence(KeyValueStore& store, std::function<qint64()> now = {},
                         std::function<int()> random = {});

    StoredSettings loadSettings() const;
    void saveSettings(const Settings& settings, double version);
    QJsonObject loadPendingSettings() const;
    void savePendingSettings(const QJsonObject& delta);
    LocalSettings loadLocalSettings() const;
    void saveLocalSettings(const LocalSettings& settings);
    QString loadThemePreference() const;
    Profile loadProfile() const;
    void saveProfile(const Profile& profile);
    QHash<QString, QString> loadSessionDrafts() const;
    void saveSessionDrafts(const QHash<QString, QString>& drafts);
    QHash<QString, QString> loadSessionPermissionModes() const;
    void saveSessionPermissionModes(const QHash<QString, QString>& modes);

    QString storeTempText(const QString& text);
    // One-shot: the text is removed as it is read.
    std::optional<QString> retrieveTempText(const QString& id);

    void clearPersistence();

    KeyValueStore& store() { return store_; }

private:
    std::optional<QJsonValue> readJson(const QString& key) const;
    void writeJson(const QString& key, const QJsonValue& value);
    QHash<QString, QString> loadTextMap(const QString& key) const;
    void saveTextMap(const QString& key, const QHash<QString, QString>& map);

    KeyValueStore& store_;
    std::function<qint64()> now_;
    std::function<int()> random_;
};

} // namespace tandry
