/*
 * Validates, completes and merges the preference documents, which stay plain JSON objects
 * throughout. Tables of rules give each known key a check and a fallback; parsing runs the checks
 * over the stored document and then lays it over the defaults built from the same table. Merging
 * lays defaults, current values and a delta over each other without checking them again. The
 * profile has no table: its parser checks the members one by one, and the getters at the end read
 * names, pictures and the bio from the result.
 */
#include "store/settings.h"

#include <QJsonArray>

#include <functional>
#include <vector>

namespace tandry {
namespace {

using Check = std::function<bool(const QJsonValue&)>;

// One known key of a document. Adding a rule makes the key part of both validation and the
// defaults.
struct Rule {
    QString key;
    Check check;
    QJsonValue fallback; // Undefined: the key is optional and has no default
};

bool isFlag(const QJsonValue& v) {
    return v.isBool();
}
bool isText(const QJsonValue& v) {
    return v.isString();
}
bool isNumber(const QJsonValue& v) {
    return v.isDouble();
}

// Null passes, but an absent member does not: it reads as Undefined, which goes on to the inner
// check.
Check nullable(Check check) {
    return [check](const QJsonValue& v) {
        return v.isNull() || check(v);
    };
}

// An empty array passes, since no item fails the check.
Check listOf(Check item) {
    return [item](const QJsonValue& v) {
        if (!v.isArray())
            return false;
        const QJsonArray array = v.toArray();
        return std::all_of(array.begin(), array.end(), [&](const QJsonValue& e) { return item(e); });
    };
}

// The match is exact and case-sensitive.
Check oneOf(QStringList values) {
    return [values](const QJsonValue& v) {
        return v.isString() && values.contains(v.toString());
    };
}

// Every named member present with a valid value; further members are allowed.
Check shape(std::vector<std::pair<QString, Check>> members) {
    return [members](const QJsonValue& v) {
        if (!v.isObject())
            return false;
        const QJsonObject object = v.toObject();
        for (const auto& [name, check] : members) {
            // A missing member reads as Undefined, which isText and isNumber reject; that is how
            // presence is enforced. A check that accepts Undefined makes its member optional.
            if (!check(object.value(name)))
                return false;
        }
        return true;
    };
}

bool isRecentMachinePath(const QJsonValue& v) {
    static const Check check = shape({{"machineId", isText}, {"path", isText}});
    return check(v);
}

// A fallback of Null still puts the key into the defaults, so readers find it there holding null.
const std::vector<Rule>& settingsRules() {
    static const std::vector<Rule> rules = {
        {"viewInline", isFlag, false},
        {"inferenceOpenAIKey", nullable(isText), QJsonValue::Null},
        {"expandTodos", isFlag, true},
        {"showLineNumbers", isFlag, true},
        {"showLineNumbersInToolViews", isFlag, false},
        {"wrapLinesInDiffs", isFlag, false},
        {"analyticsOptOut", isFlag, false},
        {"experiments", isFlag, false},
        {"roomsEnabled", isFlag, true},
        {"alwaysShowContextSize", isFlag, false},
        {"avatarStyle", isText, "icon"},
        {"showFlavorIcons", isFlag, true},
        {"compactSessionView", isFlag, false},
        {"hideInactiveSessions", isFlag, false},
        {"reviewPromptAnswered", isFlag, false},
        {"reviewPromptLikedApp", nullable(isFlag), QJsonValue::Null},
        {"voiceAssistantLanguage", nullable(isText), QJsonValue::Null},
        {"preferredLanguage", nullable(isText), QJsonValue::Null},
        {"recentMachinePaths", listOf(isRecentMachinePath), QJsonArray{}},
        {"lastUsedAgent", nullable(isText), QJsonValue::Null},
        {"lastUsedPermissionMode", nullable(isText), QJsonValue::Null},
        {"lastUsedModelMode", nullable(isText), QJsonValue::Null},
        {"lastUsedEffortMode", nullable(isText), QJsonValue::Null},
        {"deepgramVoice", isText, "aura-asteria-en"},
        {"deepgramLanguage", isText, "en"},
        {"scribeLanguage", isText, "en"},
    };
    return rules;
}

const std::vector<Rule>& localSettingsRules() {
    // The limits of ttsSpeed are inclusive: 0.5 and 2 pass, while 2.5 fails and makes
    // localSettingsParse return the defaults for the whole document.
    static const std::vector<Rule> rules = {
        {"debugMode", isFlag, false},
        {"devModeEnabled", isFlag, false},
        {"commandPaletteEnabled", isFlag, false},
        {"themePreference",
         oneOf({"light",          "dark",        "black",       "adaptive",     "latte",
                "frappe",         "macchiato",   "mocha",       "rose-pine",    "rose-pine-moon",
                "rose-pine-dawn", "tokyo-night", "tokyo-storm", "tokyo-day",    "gruvbox-dark",
                "gruvbox-light",  "nord",        "dracula",     "custom-light", "custom-dark"}),
         "adaptive"},
        {"accentColor",
         oneOf({"default", "rosewater", "flamingo", "pink", "mauve", "red", "maroon", "peach", "yellow",
                "green", "teal", "sky", "sapphire", "blue", "lavender"}),
         "default"},
        {"customSeedColor", isText, "#8839ef"},
        {"markdownCopyV2", isFlag, false},
        {"acknowledgedCliVersions",
         [](const QJsonValue& v) {
             // Any keys are accepted as long as every value is a string; an empty object passes.
             if (!v.isObject())
                 return false;
             const QJsonObject map = v.toObject();
             return std::all_of(map.begin(), map.end(),
                                [](const QJsonValueConstRef& e) { return e.isString(); });
         },
         QJsonObject{}},
        {"ttsAutoPlay", isFlag, false},
        {"ttsSpeed",
         [](const QJsonValue& v) { return v.isDouble() && v.toDouble() >= 0.5 && v.toDouble() <= 2; }, 1},
        {"ttsSkipCodeBlocks", isFlag, true},
        {"ttsMaxLength", isNumber, 2000},
        {"ttsVoiceId", isText, kMaxVoiceId},
        {"agentGatewayUrl", isText, ""},
        {"preferredGatewayMachineId", isText, QJsonValue::Undefined},
        {"openclawGatewayToken", isText, QJsonValue::Undefined},
        {"sidebarCollapsed", isFlag, false},
    };
    return rules;
}

QJsonObject defaultsOf(const std::vector<Rule>& rules) {
    QJsonObject defaults;
    for (const Rule& rule : rules) {
        // Keys without a default stay absent, so a reader can tell that they were not set.
        if (!rule.fallback.isUndefined())
            defaults.insert(rule.key, rule.fallback);
    }
    return defaults;
}

// Every known key that is present must pass its check; unknown keys are left alone.
bool presentKeysValid(const QJsonObject& object, const std::vector<Rule>& rules) {
    for (const Rule& rule : rules) {
        const auto it = object.constFind(rule.key);
        if (it != object.constEnd() && !rule.check(it.value()))
            return false;
    }
    return true;
}

// Laying {b: 3, c: 4} over {a: 1, b: 2} gives {a: 1, b: 3, c: 4}. Nested objects and arrays are
// replaced whole, and a null on top also replaces the value below.
QJsonObject overlay(QJsonObject base, const QJsonObject& top) {
    for (auto it = top.begin(); it != top.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// localSettingsParse swaps a stored id from this list for kMaxVoiceId.
const QStringList& retiredVoiceIds() {
    static const QStringList ids = {"pNInz6obpgDQGcFmaJgB", "onwK4e9ZLuTAKqWW03F9", "q1OMOTZNtqpS50TIQtu4",
                                    "btaSeNTVh1pGx4pjFzub"};
    return ids;
}

// An empty string is still text and is returned as such; any other type, null or absent gives no
// value.
std::optional<QString> optionalText(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// All five members are required; profileParse drops an avatar that lacks one.
bool isImageRef(const QJsonValue& v) {
    static const Check check = shape({{"width", isNumber},
                                      {"height", isNumber},
                                      {"thumbhash", isText},
                                      {"path", isText},
                                      {"url", isText}});
    return check(v);
}

// The name, avatar_url and email may be absent or null. The bio may be null but has to be present.
bool isGitHubProfile(const QJsonValue& v) {
    const auto optionalNullableText = [](const QJsonValue& e) {
        return e.isUndefined() || e.isNull() || e.isString();
    };
    static const Check check = shape({{"id", isNumber},
                                      {"login", isText},
                                      {"name", optionalNullableText},
                                      {"avatar_url", optionalNullableText},
                                      {"email", optionalNullableText},
                                      {"bio", nullable(isText)}});
    return check(v);
}

} // namespace

std::optional<QString> Settings::text(const QString& key) const {
    return optionalText(fields.value(key));
}
std::optional<QString> LocalSettings::text(const QString& key) const {
    return optionalText(fields.value(key));
}

// Built on the first call and kept for the life of the program, so the reference may be held.
const Settings& settingsDefaults() {
    static const Settings defaults{defaultsOf(settingsRules())};
    return defaults;
}

const LocalSettings& localSettingsDefaults() {
    static const LocalSettings defaults{defaultsOf(localSettingsRules())};
    return defaults;
}

const Profile& profileDefaults() {
    static const Profile defaults{QJsonObject{{"id", ""},
                                              {"timestamp", 0},
                                              {"firstName", QJsonValue::Null},
                                              {"lastName", QJsonValue::Null},
                                              {"avatar", QJsonValue::Null},
                                              {"github", QJsonValue::Null},
                                              {"connectedServices", QJsonArray{}}}};
    return defaults;
}

// One known key with a bad value discards the whole document, not just that key. Unknown keys
// never cause this and are carried over.
Settings settingsParse(const QJsonValue& value) {
    if (!value.isObject() || !presentKeysValid(value.toObject(), settingsRules()))
        return settingsDefaults();
    QJsonObject parsed = value.toObject();
    // A stored "zh" is read as "zh-Hans", so later readers meet just the longer code.
    if (parsed.value("preferredLanguage") == QJsonValue("zh"))
        parsed.insert("preferredLanguage", "zh-Hans");
    return Settings{overlay(settingsDefaults().fields, parsed)};
}

// The delta is not checked against the rules here. Starting from the defaults fills in keys that
// base lacks.
Settings applySettings(const Settings& base, const QJsonObject& delta) {
    return Settings{overlay(overlay(settingsDefaults().fields, base.fields), delta)};
}

// Adds no defaults, unlike settingsParse: the result has to hold just the keys that were stored,
// or defaults would pass for changes.
QJsonObject pendingSettingsParse(const QJsonValue& value) {
    if (!value.isObject() || !presentKeysValid(value.toObject(), settingsRules()))
        return {};
    const QJsonObject stored = value.toObject();
    QJsonObject delta;
    for (const Rule& rule : settingsRules()) {
        const auto it = stored.constFind(rule.key);
        if (it != stored.constEnd())
            delta.insert(rule.key, it.value());
    }
    return delta;
}

LocalSettings localSettingsParse(const QJsonValue& value) {
    if (!value.isObject() || !presentKeysValid(value.toObject(), localSettingsRules()))
        return localSettingsDefaults();
    QJsonObject result = overlay(localSettingsDefaults().fields, value.toObject());
    // Done after the overlay, so the check sees the voice that would actually be used.
    if (retiredVoiceIds().contains(result.value("ttsVoiceId").toString()))
        result.insert("ttsVoiceId", kMaxVoiceId);
    return LocalSettings{result};
}

LocalSettings applyLocalSettings(const LocalSettings& base, const QJsonObject& delta) {
    return LocalSettings{overlay(overlay(localSettingsDefaults().fields, base.fields), delta)};
}

// Errors are handled in three degrees. A bad id, timestamp, name or service list gives the default
// profile; an absent service list becomes an empty one; a malformed avatar or GitHub part is set
// to null and the rest is kept.
Profile profileParse(const QJsonValue& value) {
    if (!value.isObject())
        return profileDefaults();
    QJsonObject profile = value.toObject();
    // Both names have to be present, though either may be null.
    const bool valid = profile.value("id").isString() && profile.value("timestamp").isDouble() &&
                       nullable(isText)(profile.value("firstName")) &&
                       nullable(isText)(profile.value("lastName"));
    const QJsonValue services = profile.value("connectedServices");
    if (!valid || !(services.isUndefined() || listOf(isText)(services)))
        return profileDefaults();
    if (services.isUndefined())
        profile.insert("connectedServices", QJsonArray{});
    if (!isImageRef(profile.value("avatar")))
        profile.insert("avatar", QJsonValue::Null);
    if (!isGitHubProfile(profile.value("github")))
        profile.insert("github", QJsonValue::Null);
    return Profile{profile};
}

// The profile's own names win, and one is enough: first name "Ada" with a null last name gives
// "Ada". The GitHub name and then the login are used when both are empty or missing.
std::optional<QString> getDisplayName(const Profile& profile) {
    const auto nonEmpty = [](const QJsonValue& v) {
        auto text = optionalText(v);
        return text && !text->isEmpty() ? text : std::nullopt;
    };
    const auto first = nonEmpty(profile.fields.value("firstName"));
    const auto last = nonEmpty(profile.fields.value("lastName"));
    if (first || last) {
        QStringList parts;
        if (first)
            parts << *first;
        if (last)
            parts << *last;
        return parts.join(' ');
    }
    // toObject gives an empty object for null, so without a GitHub part both lookups below find
    // nothing.
    const QJsonObject github = profile.fields.value("github").toObject();
    if (const auto name = optionalText(github.value("name")))
        return name;
    return optionalText(github.value("login"));
}

// The uploaded avatar comes first, then the GitHub picture. Either part may be null, which reads
// as an empty object.
std::optional<QString> getAvatarUrl(const Profile& profile) {
    if (const auto url = optionalText(profile.fields.value("avatar").toObject().value("url")))
        return url;
    return optionalText(profile.fields.value("github").toObject().value("avatar_url"));
}

std::optional<QString> getBio(const Profile& profile) {
    return optionalText(profile.fields.value("github").toObject().value("bio"));
}

} // namespace tandry
