/*
 * Exercises the text lookup from the bottom up: language names, the choice of a language, plural
 * rules, template filling, table lookup and last the free functions that work with a current
 * language. Most checks are data-driven: a slot ending in _data fills the columns and the slot
 * with the same name runs once per row. The lookup rows use the JSON fixture in this source, so
 * they do not depend on the wording of the real tables, while the last slot reads those tables. A
 * failed lookup shows as the key itself, so many rows expect their own key back.
 */
#include "text/language_choice.h"
#include "text/languages.h"
#include "text/plural_rule.h"
#include "text/text_template.h"
#include "text/translation_table.h"
#include "text/translations.h"

#include <QTest>

using namespace tandry;

// Test columns hold their values by meta type, so the optional types used as columns are declared
// here. An empty optional in a row means that no language is stored or that no parameters are
// passed, which differs from an empty string or an empty map.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QVariantMap>)

namespace {

// A small table with every kind of node, to show the lookup's failure paths without the real tables.
const QByteArray fixtureTable = R"({
    "common": {"cancel": "Cancel", "count": 3, "list": ["a"]},
    "time": {"minutesAgo": {"$params": ["count"], "$text": "{count} {count:minute|minutes} ago"}},
    "broken": {
        "extraField": {"$params": ["count"], "$text": "{count}", "more": "x"},
        "paramsNotList": {"$params": "count", "$text": "{count}"},
        "unclosed": {"$params": ["count"], "$text": "{count"},
        "wrongFormCount": {"$params": ["count"], "$text": "{count:a|b|c}"}
    },
    "nested": {"group": {"leaf": "Leaf"}}
})";

} // namespace

// Qt Test runs the private slots in the order they are declared. The slot that calls
// initTranslations stands last and expects the default language at its start; a slot placed above
// it must therefore leave the current language alone.
class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void languagesInTheirFixedOrder() {
        QStringList codes;
        for (QStringView code : SUPPORTED_LANGUAGE_CODES)
            codes << code.toString();
        // The lists are compared item by item, so a moved code fails just as an added or removed
        // one does.
        QCOMPARE(codes, QStringList({"en", "ru", "pl", "es", "pt", "ca", "zh-Hans"}));
        QCOMPARE(DEFAULT_LANGUAGE, u"en");
        QCOMPARE(getLanguageNativeName(u"ru"), QStringLiteral("Русский"));
        QCOMPARE(getLanguageNativeName(u"zh-Hans"), QStringLiteral("中文(简体)"));
        QCOMPARE(getLanguageEnglishName(u"zh-Hans"), QStringLiteral("Chinese (Simplified)"));
        QCOMPARE(getLanguageEnglishName(u"ca"), QStringLiteral("Catalan"));
        // An unknown code gives an empty name. The name functions match the exact code: zh is not
        // taken for zh-Hans here, while chooseLanguage does accept it as a locale.
        QCOMPARE(getLanguageNativeName(u"de"), QString());
        QCOMPARE(getLanguageEnglishName(u"zh"), QString());
    }

    void choosesTheLanguage_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("expected");
        using Stored = std::optional<QString>;
        QTest::newRow("stored wins over locales") << Stored("pl") << QStringList{"ru-RU"} << "pl";
        QTest::newRow("stored zh-Hans") << Stored("zh-Hans") << QStringList{} << "zh-Hans";
        // An unsupported stored code counts as nothing stored, so the locales decide and es-ES
        // gives es.
        QTest::newRow("unsupported stored code ignored") << Stored("de") << QStringList{"es-ES"} << "es";
        // Stored codes are case-sensitive: PT is not pt, so the locale ca-ES decides. Locales are
        // read more loosely, as the RU-ru row shows.
        QTest::newRow("stored code is exact") << Stored("PT") << QStringList{"ca-ES"} << "ca";
        QTest::newRow("empty stored ignored") << Stored("") << QStringList{"ru"} << "ru";
        // de-DE and fr are passed over, pt-BR is reduced to pt and ends the search, so the es
        // behind it has no effect.
        QTest::newRow("nothing stored, first supported locale")
            << Stored() << QStringList{"de-DE", "fr", "pt-BR", "es"} << "pt";
        // The script and region are ignored: zh alone selects zh-Hans, and it wins over en because
        // it comes first.
        QTest::newRow("Traditional Chinese gives zh-Hans")
            << Stored() << QStringList{"zh-Hant-TW", "en"} << "zh-Hans";
        QTest::newRow("plain zh") << Stored() << QStringList{"zh"} << "zh-Hans";
        QTest::newRow("underscore separator") << Stored() << QStringList{"pl_PL"} << "pl";
        QTest::newRow("language code case") << Stored() << QStringList{"RU-ru"} << "ru";
        // An empty locale and one that starts with its separator have no language part; the search
        // must go past them instead of stopping.
        QTest::newRow("locales without language skipped") << Stored() << QStringList{"", "-US", "ca"} << "ca";
        QTest::newRow("all unsupported gives en") << Stored() << QStringList{"de-DE", "fr-FR", "ja"} << "en";
        QTest::newRow("no locales gives en") << Stored() << QStringList{} << "en";
        // Matching a code anywhere in the locale would find the PT in de-PT and wrongly give pt.
        QTest::newRow("region code is not a language") << Stored() << QStringList{"de-PT", "en-GB"} << "en";
    }
    void choosesTheLanguage() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, locales);
        QFETCH(QString, expected);
        QCOMPARE(chooseLanguage(stored, locales), expected);
    }

    void pluralRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("form");
        // The rules travel through an int column and are cast back in pluralRules(), which spares
        // the enum a meta type declaration.
        const int ru = int(PluralRule::Russian), pl = int(PluralRule::Polish),
                  en = int(PluralRule::SingularPlural);
        // A last digit of 1 gives form 0 unless the last two digits are 11: 21 and 101 belong
        // here, 11 and 111 to the many row. The sign is ignored, so -1 counts as 1.
        QTest::newRow("ru one") << ru << QList<int>{1, 21, 101, -1, 1001} << 0;
        QTest::newRow("ru few") << ru << QList<int>{2, 3, 4, 22, 104, -3} << 1;
        // 12, 13, 14 and 112 end in digits that would otherwise mean few; the last two digits take
        // precedence.
        QTest::newRow("ru many") << ru << QList<int>{0, 5, 11, 12, 13, 14, 111, 25, 112} << 2;
        // Polish keeps form 0 for one alone: 21 and 101, which Russian puts in form 0, are many in
        // Polish.
        QTest::newRow("pl one") << pl << QList<int>{1, -1} << 0;
        QTest::newRow("pl few") << pl << QList<int>{2, 3, 4, 22, 104} << 1;
        QTest::newRow("pl many") << pl << QList<int>{0, 5, 12, 13, 14, 21, 101, 112} << 2;
        QTest::newRow("en singular") << en << QList<int>{1} << 0;
        // Under this rule -1 is plural, although the two Slavic rules treat it like 1.
        QTest::newRow("en plural") << en << QList<int>{0, 2, 21, -1} << 1;
    }
    void pluralRules() {
        QFETCH(int, rule);
        QFETCH(QList<int>, counts);
        QFETCH(int, form);
        // One row covers several counts, so the message names the count that failed.
        for (int count : counts)
            QVERIFY2(pluralFormIndex(PluralRule(rule), count) == form, qPrintable(QString::number(count)));
    }

    void fillsTemplates() {
        const auto rule = PluralRule::SingularPlural;
        QCOMPARE(fillTextTemplate(u"{a} and {b}", {{"a", "x"}, {"b", 2}}, rule), QString("x and 2"));
        // A double with a whole value is shown without a fraction, while 2.5 keeps its digits.
        QCOMPARE(fillTextTemplate(u"{n}", {{"n", 2.0}}, rule), QString("2"));
        QCOMPARE(fillTextTemplate(u"{n}", {{"n", 2.5}}, rule), QString("2.5"));
        // The plural part yields the word alone; the number appears only because {n} stands in
        // front of it.
        QCOMPARE(fillTextTemplate(u"{n} {n:item|items}", {{"n", 1}}, rule), QString("1 item"));
        // An empty form still counts as a form: there are two of them, as the rule needs, and 3
        // picks the second.
        QCOMPARE(fillTextTemplate(u"{n:|s}", {{"n", 3}}, rule), QString("s"));
        QCOMPARE(fillTextTemplate(u"no placeholders", {}, rule), QString("no placeholders"));
        // Extra parameters are ignored.
        QCOMPARE(fillTextTemplate(u"{a}", {{"a", "x"}, {"b", "y"}}, rule), QString("x"));
        // a is used twice but listed once, and the name of a plural counts like that of a plain
        // insert.
        QCOMPARE(textTemplateNames(u"{a} {b:x|y} {a}", rule), QStringList({"a", "b"}));
    }

    void rejectsBrokenTemplatesAndParameters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("params");
        const QVariantMap count{{"count", 2}};
        // The first four templates parse and fail on their parameters. The later rows pass a
        // usable count, so only the template can be the reason for the failure.
        QTest::newRow("missing parameter") << "{count}" << QVariantMap{{"n", 2}};
        QTest::newRow("null parameter") << "{count}" << QVariantMap{{"count", QVariant()}};
        QTest::newRow("list parameter") << "{count}" << QVariantMap{{"count", QVariantList{1}}};
        // A plural takes numeric types only. The string "2" would be accepted by a plain {count},
        // which just shows it.
        QTest::newRow("plural of a text") << "{count:a|b}" << QVariantMap{{"count", "2"}};
        QTest::newRow("unclosed brace") << "{count" << count;
        QTest::newRow("stray closing brace") << "count}" << count;
        // The first closing brace ends the placeholder, so its inside is co{unt, and the second
        // opening brace in there is refused.
        QTest::newRow("nested brace") << "{co{unt}" << count;
        QTest::newRow("empty name") << "{}" << count;
        QTest::newRow("too few forms") << "{count:a}" << count;
        QTest::newRow("too many forms") << "{count:a|b|c}" << count;
    }
    void rejectsBrokenTemplatesAndParameters() {
        QFETCH(QString, text);
        QFETCH(QVariantMap, params);
        QCOMPARE(fillTextTemplate(text, params, PluralRule::SingularPlural), std::nullopt);
    }

    void threeFormTemplatesFollowTheirRule() {
        // 22 is few in Russian, index 1, which gives b. 21 is many in Polish, index 2, which gives
        // c; the Russian rule would give a.
        QCOMPARE(fillTextTemplate(u"{n:a|b|c}", {{"n", 22}}, PluralRule::Russian), QString("b"));
        QCOMPARE(fillTextTemplate(u"{n:a|b|c}", {{"n", 21}}, PluralRule::Polish), QString("c"));
        // Two forms never fit a three-form rule, so the text is refused whatever the count is.
        QCOMPARE(fillTextTemplate(u"{n:a|b}", {{"n", 21}}, PluralRule::Polish), std::nullopt);
    }

    void lookupFallsBackToTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QVariantMap>>("params");
        QTest::addColumn<QString>("expected");
        using Params = std::optional<QVariantMap>;
        QTest::newRow("text leaf") << "common.cancel" << Params() << "Cancel";
        // A fixed text is returned before the parameters are looked at, so passing some does no
        // harm.
        QTest::newRow("text leaf ignores params") << "common.cancel" << Params({{"count", 1}}) << "Cancel";
        QTest::newRow("function leaf") << "time.minutesAgo" << Params({{"count", 1}}) << "1 minute ago";
        QTest::newRow("deep leaf") << "nested.group.leaf" << Params() << "Leaf";
        QTest::newRow("group") << "common" << Params() << "common";
        QTest::newRow("inner group") << "nested.group" << Params() << "nested.group";
        // The function leaf exists, but without parameters there is nothing to fill it with, so
        // the key comes back.
        QTest::newRow("function without params") << "time.minutesAgo" << Params() << "time.minutesAgo";
        QTest::newRow("wrong parameter name")
            << "time.minutesAgo" << Params({{"minutes", 5}}) << "time.minutesAgo";
        QTest::newRow("unknown key") << "common.nothing" << Params() << "common.nothing";
        QTest::newRow("unknown group") << "nothing.at.all" << Params() << "nothing.at.all";
        QTest::newRow("step into a text") << "common.cancel.more" << Params() << "common.cancel.more";
        // The $text field is really in the JSON, yet the lookup does not step into a function
        // leaf; otherwise the raw template would be shown.
        QTest::newRow("step into a function")
            << "time.minutesAgo.$text" << Params({{"count", 1}}) << "time.minutesAgo.$text";
        QTest::newRow("number leaf") << "common.count" << Params() << "common.count";
        QTest::newRow("list leaf") << "common.list" << Params() << "common.list";
        // Splitting an empty key gives one empty part, which the table does not contain. A
        // trailing or double dot likewise produces an empty part.
        QTest::newRow("empty key") << "" << Params() << "";
        QTest::newRow("trailing dot") << "common." << Params() << "common.";
        QTest::newRow("double dot") << "common..cancel" << Params() << "common..cancel";
        // A function leaf must have exactly its two fields; a third one makes it malformed even
        // though its text could be filled.
        QTest::newRow("extra field in a function")
            << "broken.extraField" << Params({{"count", 1}}) << "broken.extraField";
        QTest::newRow("params not a list")
            << "broken.paramsNotList" << Params({{"count", 1}}) << "broken.paramsNotList";
        // This leaf has the right fields and types, so it is accepted as a function; the failure
        // comes later, from parsing its text.
        QTest::newRow("unclosed brace") << "broken.unclosed" << Params({{"count", 1}}) << "broken.unclosed";
        QTest::newRow("wrong number of forms")
            << "broken.wrongFormCount" << Params({{"count", 1}}) << "broken.wrongFormCount";
    }
    void lookupFallsBackToTheKey() {
        QFETCH(QString, key);
        QFETCH(std::optional<QVariantMap>, params);
        QFETCH(QString, expected);
        const auto table = TranslationTable::fromJson(fixtureTable, PluralRule::SingularPlural);
        QVERIFY(table.has_value());
        // The choice of overload matters: calling with an empty map would still try to fill a
        // function leaf, while the call without a map gives its key at once.
        QCOMPARE(params ? table->translate(key, *params) : table->translate(key), expected);
    }

    void rejectsTablesThatAreNotRecords() {
        // The three inputs fail differently: an empty one is a parse error, a list parses but is
        // no record, and the last is cut off in the middle.
        QVERIFY(!TranslationTable::fromJson("", PluralRule::SingularPlural));
        QVERIFY(!TranslationTable::fromJson("[]", PluralRule::SingularPlural));
        QVERIFY(!TranslationTable::fromJson("{\"a\":", PluralRule::SingularPlural));
        QVERIFY(!TranslationTable::load(u"de"));
    }

    void currentLanguageIsChosenAtStartAndUsedByT() {
        // Nothing has called initTranslations yet, so this and the next checks cover the default
        // language.
        QCOMPARE(getCurrentLanguage(), QString("en"));
        QCOMPARE(t("common.cancel"), QString("Cancel"));
        QCOMPARE(t("time.minutesAgo", {{"count", 5}}), QString("5 minutes ago"));
        QCOMPARE(t("time.minutesAgo"), QString("time.minutesAgo"));
        QCOMPARE(t("settings"), QString("settings"));

        QCOMPARE(initTranslations(std::nullopt, {"fr-FR", "de"}), QString("en"));
        QCOMPARE(getCurrentLanguage(), QString("en"));
        QCOMPARE(t("tabs.sessions"), QString("Terminals"));

        // A later call replaces the language chosen before, and t() follows it from then on. Here
        // the stored de is unsupported, so the locale decides.
        QCOMPARE(initTranslations(QString("de"), {"zh-Hant-TW"}), QString("zh-Hans"));
        QCOMPARE(getCurrentLanguage(), QString("zh-Hans"));
        QCOMPARE(t("common.cancel"), QStringLiteral("取消"));

        // No English fallback: a key the table lacks shows as the key in every language.
        QCOMPARE(initTranslations(QString("ru"), {"zh"}), QString("ru"));
        QCOMPARE(t("time.minutesAgo", {{"count", 21}}), QStringLiteral("21 минуту назад"));
        QCOMPARE(t("common.notThere"), QString("common.notThere"));
        // The plural refuses a count given as a string, and one failed part turns the whole text
        // into the key.
        QCOMPARE(t("time.minutesAgo", {{"count", "21"}}), QString("time.minutesAgo"));
    }
};

// The guiless main creates only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLookup)
#include "test_lookup.moc"
