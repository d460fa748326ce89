/*
 * Checks how stored JSON turns into synced settings, local settings, pending changes and profiles.
 * Most parser tests feed rows from a _data slot to the slot of the same name, which Qt Test runs
 * once for each row. For the two settings parsers a row lists just the difference from the
 * defaults, and the test lays it over them before comparing. The rows pin down which bad input
 * resets a whole document and which costs a single field.
 */
#include "store/settings.h"

#include <QJsonArray>
#include <QTest>

using namespace tandry;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsHoldEveryKey() {
        // The exact counts make a key that is added or dropped without its default show up here.
        QCOMPARE(settingsDefaults().fields.size(), 26);
        QCOMPARE(localSettingsDefaults().fields.size(),
                 15); // two of the 17 keys are optional without default
        QCOMPARE(settingsDefaults().value("avatarStyle"), QJsonValue("icon"));
        QCOMPARE(settingsDefaults().value("recentMachinePaths"), QJsonValue(QJsonArray{}));
        // Qt keeps Null apart from the Undefined it gives for a missing key, so this expects an
        // explicit null as the default.
        QCOMPARE(settingsDefaults().value("lastUsedAgent"), QJsonValue(QJsonValue::Null));
        // The same id is what the retired voice turns into in the localSettingsParse rows.
        QCOMPARE(localSettingsDefaults().value("ttsVoiceId"), QJsonValue("jRAAK67SEFE9m7ci5DhD"));
        QCOMPARE(localSettingsDefaults().value("themePreference"), QJsonValue("adaptive"));
    }

    void settingsParse_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QJsonObject>("expectedOverDefaults");
        QTest::newRow("not an object") << QJsonValue("x") << QJsonObject{};
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonObject{};
        // Parsing is all or nothing for known fields: viewInline is valid here, but the text in
        // expandTodos resets it too, so nothing differs from the defaults.
        QTest::newRow("one wrong type drops everything")
            << QJsonValue(QJsonObject{{"viewInline", true}, {"expandTodos", "yes"}}) << QJsonObject{};
        QTest::newRow("null for a flag is a wrong type")
            << QJsonValue(QJsonObject{{"viewInline", true}, {"roomsEnabled", QJsonValue::Null}})
            << QJsonObject{};
        // The check reaches into list entries: this one has a machineId but no path, and that is
        // enough to reject the document.
        QTest::newRow("bad recent path entry")
            << QJsonValue(QJsonObject{{"recentMachinePaths", QJsonArray{QJsonObject{{"machineId", "m"}}}}})
            << QJsonObject{};
        QTest::newRow("valid fields overlay defaults")
            << QJsonValue(QJsonObject{
                   {"viewInline", true},
                   {"reviewPromptLikedApp", false},
                   {"recentMachinePaths", QJsonArray{QJsonObject{{"machineId", "m"}, {"path", "/p"}}}}})
            << QJsonObject{
                   {"viewInline", true},
                   {"reviewPromptLikedApp", false},
                   {"recentMachinePaths", QJsonArray{QJsonObject{{"machineId", "m"}, {"path", "/p"}}}}};
        // A field this client does not know is carried along untouched, whatever its type, so it
        // is not lost when the settings are written back.
        QTest::newRow("unknown field kept") << QJsonValue(QJsonObject{{"futureFlag", QJsonArray{1, 2}}})
                                            << QJsonObject{{"futureFlag", QJsonArray{1, 2}}};
        // Only the bare code is rewritten; zh-Hant in the next row already names its script and
        // stays.
        QTest::newRow("zh becomes zh-Hans") << QJsonValue(QJsonObject{{"preferredLanguage", "zh"}})
                                            << QJsonObject{{"preferredLanguage", "zh-Hans"}};
        QTest::newRow("zh-Hant kept") << QJsonValue(QJsonObject{{"preferredLanguage", "zh-Hant"}})
                                      << QJsonObject{{"preferredLanguage", "zh-Hant"}};
    }
    void settingsParse() {
        QFETCH(QJsonValue, input);
        QFETCH(QJsonObject, expectedOverDefaults);
        QJsonObject expected = settingsDefaults().fields;
        // insert replaces a default of the same name and adds a new key otherwise, so futureFlag
        // ends up beside the full set of defaults.
        for (auto it = expectedOverDefaults.begin(); it != expectedOverDefaults.end(); ++it)
            expected.insert(it.key(), it.value());
        // The namespace is needed because inside the class the plain name means this test slot,
        // which hides the parser.
        QCOMPARE(tandry::settingsParse(input).fields, expected);
    }

    // The delta wins for viewInline, adds experiments and leaves futureFlag from the base alone.
    // In the last check the base has just x, so the result is the 26 defaults plus x, 27 fields.
    void mergeKeepsUnknownFieldsAndLaterWins() {
        const Settings base = tandry::settingsParse(QJsonObject{{"futureFlag", 1}, {"viewInline", true}});
        const Settings merged =
            applySettings(base, QJsonObject{{"viewInline", false}, {"experiments", true}});
        QCOMPARE(merged.value("futureFlag"), QJsonValue(1));
        QCOMPARE(merged.flag("viewInline"), false);
        QCOMPARE(merged.flag("experiments"), true);
        // A base missing keys (an older document) still gets every default.
        QCOMPARE(applySettings(Settings{QJsonObject{{"x", 1}}}, {}).fields.size(), 27);
    }

    void pendingSettingsKeepOnlyKnownValidKeys() {
        // Pending changes get no defaults and, unlike full settings, lose unknown keys. A wrong
        // type or a value that is no object leaves an empty set of changes.
        QCOMPARE(pendingSettingsParse(QJsonObject{{"viewInline", true}, {"unknown", 1}}),
                 (QJsonObject{{"viewInline", true}}));
        QCOMPARE(pendingSettingsParse(QJsonObject{{"viewInline", 3}}), QJsonObject{});
        QCOMPARE(pendingSettingsParse(QJsonValue(7)), QJsonObject{});
    }

    void localSettingsParse_data() {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QJsonObject>("expectedOverDefaults");
        // A number out of range counts like a wrong type: 2.5 also costs the valid debugMode, and
        // the defaults remain.
        QTest::newRow("tts speed above range")
            << QJsonObject{{"ttsSpeed", 2.5}, {"debugMode", true}} << QJsonObject{};
        QTest::newRow("tts speed at the edges")
            << QJsonObject{{"ttsSpeed", 0.5}} << QJsonObject{{"ttsSpeed", 0.5}};
        QTest::newRow("unknown theme")
            << QJsonObject{{"themePreference", "sepia"}, {"debugMode", true}} << QJsonObject{};
        // A retired voice id is replaced by the default one without resetting the rest, while
        // other text, such as abc in the next row, is kept unchecked.
        QTest::newRow("retired voice") << QJsonObject{{"ttsVoiceId", "onwK4e9ZLuTAKqWW03F9"}}
                                       << QJsonObject{{"ttsVoiceId", "jRAAK67SEFE9m7ci5DhD"}};
        QTest::newRow("other voice kept")
            << QJsonObject{{"ttsVoiceId", "abc"}} << QJsonObject{{"ttsVoiceId", "abc"}};
        // The values inside the map are checked too, so the number 3 for m1 rejects the document.
        QTest::newRow("acknowledged versions must map to text")
            << QJsonObject{{"acknowledgedCliVersions", QJsonObject{{"m1", 3}}}} << QJsonObject{};
        // This key is one of the two without a default, so it appears in the result just when the
        // input has it; the unknown extra is kept as well.
        QTest::newRow("optional keys") << QJsonObject{{"openclawGatewayToken", "t"}, {"extra", true}}
                                       << QJsonObject{{"openclawGatewayToken", "t"}, {"extra", true}};
        // Optional means the key may be absent; a null in its place is still a wrong type.
        QTest::newRow("optional key null is wrong")
            << QJsonObject{{"preferredGatewayMachineId", QJsonValue::Null}} << QJsonObject{};
    }
    void localSettingsParse() {
        QFETCH(QJsonObject, input);
        QFETCH(QJsonObject, expectedOverDefaults);
        QJsonObject expected = localSettingsDefaults().fields;
        for (auto it = expectedOverDefaults.begin(); it != expectedOverDefaults.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(tandry::localSettingsParse(input).fields, expected);
    }

    void profileParse_data() {
        const QJsonObject avatar{
            {"width", 10}, {"height", 10}, {"thumbhash", "h"}, {"path", "p"}, {"url", "u"}};
        const QJsonObject github{{"id", 1}, {"login", "octo"}, {"bio", QJsonValue::Null}};
        const QJsonObject base{
            {"id", "acc"}, {"timestamp", 5}, {"firstName", "Ada"}, {"lastName", QJsonValue::Null}};
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QJsonObject>("expected");
        QJsonObject full = base;
        full.insert("avatar", avatar);
        full.insert("github", github);
        full.insert("connectedServices", QJsonArray{"anthropic"});
        QTest::newRow("full") << full << full;
        // A broken avatar or github record is set to null by itself and the rest of the profile
        // survives, unlike a bad field at the top level.
        QJsonObject noThumbhash = full;
        QJsonObject badAvatar = avatar;
        badAvatar.remove("thumbhash");
        noThumbhash.insert("avatar", badAvatar);
        QJsonObject expectedNoThumbhash = full;
        expectedNoThumbhash.insert("avatar", QJsonValue::Null);
        QTest::newRow("avatar without thumbhash") << noThumbhash << expectedNoThumbhash;
        QJsonObject badGithub = full;
        badGithub.insert("github", QJsonObject{{"id", 1}, {"login", "octo"}}); // bio is required
        QJsonObject expectedBadGithub = full;
        expectedBadGithub.insert("github", QJsonValue::Null);
        QTest::newRow("github without bio") << badGithub << expectedBadGithub;
        // The three absent keys are filled in: avatar and github as null, connectedServices as an
        // empty list, so readers find them present.
        QJsonObject minimal = base;
        QJsonObject expectedMinimal = base;
        expectedMinimal.insert("avatar", QJsonValue::Null);
        expectedMinimal.insert("github", QJsonValue::Null);
        expectedMinimal.insert("connectedServices", QJsonArray{});
        QTest::newRow("absent services read as empty") << minimal << expectedMinimal;
        // Without an id, or with a service that is not text, the profile as a whole falls back to
        // its defaults, even though the other fields are valid.
        QJsonObject noId = full;
        noId.remove("id");
        QTest::newRow("missing id") << noId << profileDefaults().fields;
        QJsonObject badServices = full;
        badServices.insert("connectedServices", QJsonArray{1});
        QTest::newRow("services not text") << badServices << profileDefaults().fields;
    }
    void profileParse() {
        QFETCH(QJsonObject, input);
        QFETCH(QJsonObject, expected);
        QCOMPARE(tandry::profileParse(input).fields, expected);
    }

    void profileTexts_data() {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatarUrl");
        const QJsonObject github{
            {"id", 1}, {"login", "octo"}, {"name", "Octo Cat"}, {"avatar_url", "gh.png"}, {"bio", "hi"}};
        QTest::newRow("both names") << QJsonObject{{"firstName", "Ada"}, {"lastName", "L"}} << "Ada L"
                                    << QString();
        // A null first name is skipped along with the space, giving "L" and not " L".
        QTest::newRow("last name only")
            << QJsonObject{{"firstName", QJsonValue::Null}, {"lastName", "L"}} << "L" << QString();
        QTest::newRow("github name and avatar") << QJsonObject{{"github", github}} << "Octo Cat"
                                                << "gh.png";
        // With the name gone the login is used. This github record still has its avatar_url
        // gh.png, so the expected a.png shows that the profile's own avatar goes first.
        QJsonObject loginOnly = github;
        loginOnly.remove("name");
        QTest::newRow("github login")
            << QJsonObject{{"github", loginOnly}, {"avatar", QJsonObject{{"url", "a.png"}}}} << "octo"
            << "a.png";
        QTest::newRow("nothing") << QJsonObject{} << QString() << QString();
    }
    void profileTexts() {
        QFETCH(QJsonObject, profile);
        QFETCH(QString, name);
        QFETCH(QString, avatarUrl);
        // The raw object is wrapped without parsing, so rows may leave out required fields. A
        // missing result is read as empty text, which is what the "nothing" row expects.
        QCOMPARE(getDisplayName(Profile{profile}).value_or(QString()), name);
        QCOMPARE(getAvatarUrl(Profile{profile}).value_or(QString()), avatarUrl);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
