/*
 * Checks how the interface language is picked at startup and that translated texts then follow it.
 * Each test writes settings into a key-value store in a temporary directory, wraps it in
 * Persistence and calls startInterfaceLanguage with a list of device locales. The choice is seen
 * in the returned code, in getCurrentLanguage and in the texts from t().
 */
#include "store/interface_language.h"
#include "store/key_value_store.h"
#include "store/persistence.h"
#include "text/translations.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tandry;

// Lets QTest keep an optional string in a data column, so a row can tell "nothing stored" from
// stored text.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestInterfaceLanguage : public QObject {
    Q_OBJECT
private slots:
    void choosesFromTheStoredSettingsThenTheDevice_data() {
        QTest::addColumn<std::optional<QString>>("storedSettings"); // the raw stored text, if any
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("expected");
        using Stored = std::optional<QString>;
        // The argument is pasted in as raw JSON, so a string must bring its own quotes: "\"pl\""
        // is a string, while "null" and "5" become a JSON null and a number.
        const auto withLanguage = [](const QString& language) {
            return Stored(
                QStringLiteral(R"({"settings":{"preferredLanguage":%1},"version":3})").arg(language));
        };
        QTest::newRow("stored language wins") << withLanguage("\"pl\"") << QStringList{"ru-RU"} << "pl";
        QTest::newRow("stored zh reads as zh-Hans")
            << withLanguage("\"zh\"") << QStringList{"en"} << "zh-Hans";
        // A stored code must name a table, so this one is passed over for the device's es. As a
        // device locale, zh-Hant-TW does lead to zh-Hans, as the "not JSON" row shows.
        QTest::newRow("stored zh-Hant is not a table")
            << withLanguage("\"zh-Hant\"") << QStringList{"es"} << "es";
        QTest::newRow("unsupported stored code") << withLanguage("\"de\"") << QStringList{"pt-BR"} << "pt";
        QTest::newRow("null means the device") << withLanguage("null") << QStringList{"ca-ES"} << "ca";
        QTest::newRow("wrong type gives defaults") << withLanguage("5") << QStringList{"ru"} << "ru";
        QTest::newRow("not JSON") << Stored("{settings") << QStringList{"zh-Hant-TW"} << "zh-Hans";
        // Locales are tried in order: fr has no table, so es-MX decides and is reduced to es.
        QTest::newRow("nothing stored") << Stored() << QStringList{"fr", "es-MX"} << "es";
        QTest::newRow("nothing matches") << Stored() << QStringList{"fr", "de"} << "en";
    }
    void choosesFromTheStoredSettingsThenTheDevice() {
        QFETCH(std::optional<QString>, storedSettings);
        QFETCH(QStringList, locales);
        QFETCH(QString, expected);
        // Declared before the store so that the directory outlives it; a fresh one for each row
        // keeps settings from carrying over.
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        if (storedSettings)
            kv.set("settings", *storedSettings);
        const Persistence persistence(kv);

        QCOMPARE(startInterfaceLanguage(persistence, locales), expected);
        QCOMPARE(getCurrentLanguage(), expected);
    }

    void textsFollowTheChosenLanguage() {
        QTemporaryDir dir;
        KeyValueStore kv(dir.path(), "default");
        Persistence persistence(kv);
        persistence.saveSettings(applySettings(settingsDefaults(), {{"preferredLanguage", "ru"}}), 1);

        // The device asks for English, so Russian texts can come from the saved setting alone.
        startInterfaceLanguage(persistence, {"en-US"});
        QCOMPARE(t("common.cancel"), QStringLiteral("Отмена"));
        // Russian picks the plural form by the number's ending: 22 takes "минуты", where 5 would
        // take "минут".
        QCOMPARE(t("time.minutesAgo", {{"count", 22}}), QStringLiteral("22 минуты назад"));
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "test_interface_language.moc"
