/*
 * Stores client state as JSON text in a key-value store, with a fixed key for each kind of data.
 * Loading goes through readJson and then a parser for that kind, with defaults or an empty value
 * when the key is absent; saving goes through writeJson. The two per-session maps share one pair
 * of text-map helpers. Temp texts bypass JSON: they are raw strings under generated ids and are
 * taken out once read. Nothing is cached here, so a load reads the store again.
 */
#include "store/persistence.h"

#include "encryption/json.h"
#include "store/key_value_store.h"
#include "store/random_text.h"

#include <QDateTime>

namespace tandry {
namespace {
const QString kSettings = QStringLiteral("settings");
const QString kPendingSettings = QStringLiteral("pending-settings");
const QString kLocalSettings = QStringLiteral("local-settings");
const QString kProfile = QStringLiteral("profile");
const QString kSessionDrafts = QStringLiteral("session-drafts");
const QString kSessionPermissionModes = QStringLiteral("session-permission-modes");
const QString kTempTextPrefix = QStringLiteral("temp_text_");
} // namespace

// An empty `now` is replaced by the system clock here, while an empty `random` is passed on as it
// is, because randomBase36 then draws from the system generator itself.
Persistence::Persistence(KeyValueStore& store, std::function<qint64()> now, std::function<int()> random)
    : store_(store)
    , now_(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , random_(std::move(random)) {
}

std::optional<QJsonValue> Persistence::readJson(const QString& key) const {
    const auto text = store_.get(key);
    if (!text)
        return std::nullopt;
    return parseJson(text->toUtf8());
}

void Persistence::writeJson(const QString& key, const QJsonValue& value) {
    store_.set(key, QString::fromUtf8(toJson(value)));
}

// Settings and version share one JSON object, so they are written and read together. A stored
// version of 7 comes back as 7.0; a version that is missing or held as text gives nullopt, while
// the settings are still parsed.
Persistence::StoredSettings Persistence::loadSettings() const {
    const auto stored = readJson(kSettings);
    if (!stored)
        return {settingsDefaults(), std::nullopt};
    const QJsonObject object = stored->toObject();
    const QJsonValue version = object.value("version");
    return {settingsParse(object.value("settings")),
            version.isDouble() ? std::optional<double>(version.toDouble()) : std::nullopt};
}

void Persistence::saveSettings(const Settings& settings, double version) {
    writeJson(kSettings, QJsonObject{{"settings", settings.fields}, {"version", version}});
}

QJsonObject Persistence::loadPendingSettings() const {
    const auto stored = readJson(kPendingSettings);
    return stored ? pendingSettingsParse(*stored) : QJsonObject{};
}

void Persistence::savePendingSettings(const QJsonObject& delta) {
    writeJson(kPendingSettings, delta);
}

LocalSettings Persistence::loadLocalSettings() const {
    const auto stored = readJson(kLocalSettings);
    return stored ? localSettingsParse(*stored) : localSettingsDefaults();
}

void Persistence::saveLocalSettings(const LocalSettings& settings) {
    writeJson(kLocalSettings, settings.fields);
}

QString Persistence::loadThemePreference() const {
    return loadLocalSettings().fields.value("themePreference").toString();
}

Profile Persistence::loadProfile() const {
    const auto stored = readJson(kProfile);
    return stored ? profileParse(*stored) : profileDefaults();
}

void Persistence::saveProfile(const Profile& profile) {
    writeJson(kProfile, profile.fields);
}

// Entries whose value is not text are dropped one by one and the rest kept: {"a": "x", "b": 3}
// loads as just a -> x.
QHash<QString, QString> Persistence::loadTextMap(const QString& key) const {
    QHash<QString, QString> map;
    const auto stored = readJson(key);
    if (!stored || !stored->isObject())
        return map;
    const QJsonObject object = stored->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            map.insert(it.key(), it.value().toString());
    }
    return map;
}

void Persistence::saveTextMap(const QString& key, const QHash<QString, QString>& map) {
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), it.value());
    writeJson(key, object);
}

QHash<QString, QString> Persistence::loadSessionDrafts() const {
    return loadTextMap(kSessionDrafts);
}
void Persistence::saveSessionDrafts(const QHash<QString, QString>& drafts) {
    saveTextMap(kSessionDrafts, drafts);
}

QHash<QString, QString> Persistence::loadSessionPermissionModes() const {
    return loadTextMap(kSessionPermissionModes);
}

void Persistence::saveSessionPermissionModes(const QHash<QString, QString>& modes) {
    saveTextMap(kSessionPermissionModes, modes);
}

// The caller gets the id without the store prefix. At time 1000 the id is "temp_1000_" plus nine
// random characters, and the text lies under "temp_text_temp_1000_...".
QString Persistence::storeTempText(const QString& text) {
    const QString id = QStringLiteral("temp_%1_%2").arg(now_()).arg(randomBase36(9, random_));
    store_.set(kTempTextPrefix + id, text);
    return id;
}

// Removes the key only when it was found, so a second call with the same id gives nullopt.
std::optional<QString> Persistence::retrieveTempText(const QString& id) {
    const QString key = kTempTextPrefix + id;
    auto text = store_.get(key);
    if (text)
        store_.remove(key);
    return text;
}

void Persistence::clearPersistence() {
    store_.clearAll();
}

} // namespace tandry
