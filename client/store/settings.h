#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The three preference documents: synced settings, settings of this device, and the account profile.
// Each keeps its whole JSON object, so keys written by a newer client survive parse, merge and write-back.
namespace tandry {

struct Settings {
    QJsonObject fields;

    QJsonValue value(const QString& key) const { return fields.value(key); }
    bool flag(const QString& key) const { return fields.value(key).toBool(); }
    // Null or absent reads as an empty optional.
    std::optional<QString> text(const QString& key) const;
    friend bool operator==(const Settings&, const Settings&) = default;
};

struct LocalSettings {
    QJsonObject fields;

    QJsonValue value(const QString& key) const { return fields.value(key); }
    bool flag(const QString& key) const { return fields.value(key).toBool(); }
    std::optional<QString> text(const QString& key) const;
    double number(const QString& key) const { return fields.value(key).toDouble(); }
    friend bool operator==(const LocalSettings&, const LocalSettings&) = default;
};

struct Profile {
    QJsonObject fields;

    QString id() const { return fields.value(QStringLiteral("id")).toString(); }
    friend bool operator==(const Profile&, const Profile&) = default;
};

// The voice used for read-aloud when none (or a retired one) is stored.
inline constexpr const char* kMaxVoiceId = "jRAAK67SEFE9m7ci5DhD";

const Settings& settingsDefaults();
const LocalSettings& localSettingsDefaults();
const Profile& profileDefaults();

// Never fail: a value that is not an object, or holds a known key with a wrong type, gives the defaults.
Settings settingsParse(const QJsonValue& value);
LocalSettings localSettingsParse(const QJsonValue& value);
Profile profileParse(const QJsonValue& value);

// Defaults, then base, then delta; shallow, later wins.
Settings applySettings(const Settings& base, const QJsonObject& delta);
LocalSettings applyLocalSettings(const LocalSettings& base, const QJsonObject& delta);

// A partial settings document of changes not yet written to the server: the known keys that are present,
// each with a valid value. A wrong type anywhere gives an empty delta; unknown keys are dropped.
QJsonObject pendingSettingsParse(const QJsonValue& value);

std::optional<QString> getDisplayName(const Profile& profile);
std::optional<QString> getAvatarUrl(const Profile& profile);
std::optional<QString> getBio(const Profile& profile);

} // namespace tandry
