// The small rules of the settings screens: the version row's taps, the read-out speed, the services the
// account screen shows, the interface-language rows and the colour picker's formulas.
#include "settings/color_picker.h"
#include "settings/connected_services.h"
#include "settings/language_rows.h"
#include "settings/multi_click.h"
#include "settings/playback_speed.h"
#include "settings/voice_choice_groups.h"
#include "settings/voice_language_rows.h"
#include "text/translation_table.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tandry;

// Checks the settings rules as tables of cases: a slot ending in _data lists the rows, and the
// slot of the same name runs once for each. The rules are called directly, with the clock, device
// locales and voice lists passed in by the test, so no screen or server takes part. Cases sit
// mainly at the edges, such as exact time limits, values of the wrong type, unknown codes and
// points outside the colour panel.
class TestSettingsRules : public QObject {
    Q_OBJECT

private slots:
    // Gaps in ms before each tap after the first; whether the last tap toggles developer mode.
    void versionTaps_data() {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<int>("triggers");
        // Eight gaps make nine taps, because the first tap has no gap before it.
        const QList<int> nineQuick(8, 300);
        QTest::newRow("nine quick taps") << nineQuick << 0;
        QTest::newRow("ten quick taps") << (nineQuick + QList<int>{300}) << 1;
        // The pause of 2001 ms drops the nine taps before it, so the last tap counts as the first
        // of a new run.
        QTest::newRow("nine quick, a pause over 2000 ms, one more") << (nineQuick + QList<int>{2001}) << 0;
        // The tap after the pause is number one, and the nine gaps of 100 ms bring the new run to
        // ten, which fires once.
        QTest::newRow("nine quick, a pause over 2000 ms, ten more")
            << (nineQuick + QList<int>{2001} + QList<int>(9, 100)) << 1;
        // The limit is inclusive: a gap of exactly 2000 ms still continues the run.
        QTest::newRow("every gap exactly 2000 ms") << QList<int>(9, 2000) << 1;
        // The count starts again after it fires, so taps 10 and 20 fire and tap 11 does not.
        QTest::newRow("twenty quick taps toggle twice") << QList<int>(19, 10) << 2;
    }
    void versionTaps() {
        QFETCH(QList<int>, gaps);
        QFETCH(int, triggers);
        qint64 now = 5000;
        MultiClick clicks;
        // The clock reads the local variable by reference, so adding a gap to it is all it takes
        // to let time pass.
        clicks.setClock([&now] { return now; });
        QSignalSpy fired(&clicks, &MultiClick::triggered);
        clicks.click();
        for (int gap : gaps) {
            now += gap;
            clicks.click();
        }
        QCOMPARE(fired.count(), triggers);
    }

    void speedCycle_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("next");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.5") << 0.5 << 0.75 << "0.5x";
        // The label has one decimal, so 0.75 is shown as 0.8x and 1.25 as 1.3x, although the cycle
        // keeps the exact values.
        QTest::newRow("0.75") << 0.75 << 1.0 << "0.8x";
        QTest::newRow("1") << 1.0 << 1.25 << "1.0x";
        QTest::newRow("1.25") << 1.25 << 1.5 << "1.3x";
        QTest::newRow("1.5") << 1.5 << 2.0 << "1.5x";
        QTest::newRow("2 wraps") << 2.0 << 0.5 << "2.0x";
        // A stored speed need not match a step exactly: 1.005 is 0.005 away from 1.0, so it counts
        // as 1.0 and moves on to 1.25.
        QTest::newRow("within 0.01 of a step") << 1.005 << 1.25 << "1.0x";
        // A speed that is near no step goes to the first one, 0.5, and not to the next higher
        // step.
        QTest::newRow("not a step") << 1.1 << 0.5 << "1.1x";
    }
    void speedCycle() {
        QFETCH(double, stored);
        QFETCH(double, next);
        QFETCH(QString, shown);
        QCOMPARE(nextPlaybackSpeed(stored), next);
        QCOMPARE(formatPlaybackSpeed(stored), shown);
    }

    void knownServices_data() {
        QTest::addColumn<QJsonArray>("profile");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << QJsonArray() << QStringList();
        QTest::newRow("profile order kept")
            << QJsonArray{"zai", "anthropic"} << QStringList{"Z.ai", "Claude Code"};
        QTest::newRow("unknown vendor hidden")
            << QJsonArray{"futurevendor", "openai"} << QStringList{"OpenAI Codex"};
        // A key may be real and still not belong here: "github" is left out just like the made-up
        // vendor.
        QTest::newRow("only unknown keys") << QJsonArray{"futurevendor", "github"} << QStringList();
        // The number and the null are passed over without ending the list, and the repeated key
        // gives one row, at its first place.
        QTest::newRow("not texts, repeats") << QJsonArray{1, QJsonValue(), "qwen", "qwen", "gemini"}
                                            << QStringList{"Qwen Code", "Google Gemini"};
    }
    void knownServices() {
        QFETCH(QJsonArray, profile);
        QFETCH(QStringList, shown);
        QStringList names;
        for (const ConnectedService& service : knownConnectedServices(profile))
            names << service.name;
        QCOMPARE(names, shown);
    }

    void languageRowsCheckTheStoredCode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("checkedRow");
        QTest::newRow("none: automatic") << QVariant() << 0;
        // A stored code without a row of its own falls back to row 0, so a row is checked whatever
        // was stored.
        QTest::newRow("unsupported: automatic") << QVariant("de") << 0;
        QTest::newRow("russian") << QVariant("ru") << 2;
        QTest::newRow("chinese") << QVariant("zh-Hans") << 7;
    }
    void languageRowsCheckTheStoredCode() {
        QFETCH(QVariant, stored);
        QFETCH(int, checkedRow);
        SettingsChoices choices;
        const QVariantList rows = choices.languageRows(stored);
        // The row numbers in the table depend on this count and order: row 0 is automatic, and
        // zh-Hans at row 7 is the last.
        QCOMPARE(rows.size(), 8);
        // Looks at each row, so a second checked row fails the test as well as a missing one.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].toMap().value("checked").toBool(), i == checkedRow);
        const QString checkedCode = rows[checkedRow].toMap().value("code").toString();
        QVERIFY(!choices.languageChanges(stored, checkedCode)); // choosing the checked row changes nothing
        // Picks a code other than the checked one, which must count as a change.
        QVERIFY(choices.languageChanges(stored, checkedRow == 1 ? "pl" : "en"));
    }

    void deviceLanguageName_data() {
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("name");
        // The region is ignored: es-MX is enough to find Spanish, and the second locale is not
        // needed.
        QTest::newRow("spanish") << QStringList{"es-MX", "en-US"} << "Español";
        // The script is ignored too, so a device set to traditional Chinese gets the one Chinese
        // name there is, the simplified one.
        QTest::newRow("chinese in any script") << QStringList{"zh-Hant-TW"} << "中文(简体)";
        // Only the first locale decides. German has no table, and the Russian one after it is not
        // tried although Russian is supported.
        QTest::newRow("no table: english") << QStringList{"de-DE", "ru-RU"} << "English";
        QTest::newRow("no locale") << QStringList{} << "English";
    }
    void deviceLanguageName() {
        QFETCH(QStringList, locales);
        QFETCH(QString, name);
        SettingsChoices choices;
        // Sets the locales by hand, so the result does not depend on the machine that runs the
        // test.
        choices.setDeviceLocales(locales);
        QCOMPARE(choices.deviceLanguageName(), name);
    }

    // The features screen names the palette's key as this platform has it: Ctrl, except on a Mac, in every
    // language's text.
    void paletteKeyIsThisPlatforms() {
        SettingsChoices choices;
        for (const char* code : {"en", "ru", "zh-Hans"}) {
            const QString text = TranslationTable::load(QString::fromLatin1(code))
                                     ->translate(QStringLiteral("settingsFeatures.commandPaletteEnabled"));
            // The source text must hold the Mac key to begin with, or the checks below would prove
            // nothing about the replacement.
            QVERIFY2(text.contains("⌘K"), qPrintable(text));
#ifdef Q_OS_MACOS
            QCOMPARE(choices.platformKeys(text), text);
#else
            const QString shown = choices.platformKeys(text);
            QVERIFY2(shown.contains("Ctrl+K") && !shown.contains("⌘"), qPrintable(shown));
            // Putting the Mac key back must give the original text, which shows that nothing else
            // in the sentence was changed.
            QCOMPARE(QString(shown).replace("Ctrl+K", "⌘K"), text);
#endif
        }
    }

    // The voice screen's language row: a stored code by its display name; none, a blank, another type or an
    // unknown code read as auto-detect.
    void voiceLanguageLabel_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QVariant() << QStringLiteral("Auto-detect");
        QTest::newRow("blank") << QVariant(QString()) << QStringLiteral("Auto-detect");
        QTest::newRow("not a text") << QVariant(7) << QStringLiteral("Auto-detect");
        QTest::newRow("unknown") << QVariant(QStringLiteral("xx-YY")) << QStringLiteral("Auto-detect");
        QTest::newRow("german") << QVariant(QStringLiteral("de-DE")) << QStringLiteral("German (Deutsch)");
    }
    void voiceLanguageLabel() {
        QFETCH(QVariant, stored);
        QFETCH(QString, label);
        // Compares only the beginning, so a label may carry more words after the expected ones.
        QVERIFY2(tandry::voiceLanguageLabel(stored).startsWith(label),
                 qPrintable(tandry::voiceLanguageLabel(stored)));
    }

    // The voice row names the stored voice; without a name for it, the row's own words, never the id.
    void voiceRowSubtitle_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("named") << "v2" << true << "Mine";
        // The same id as in the case above, but with an empty voice list, as it is before the
        // voices have arrived.
        QTest::newRow("list not loaded") << "v2" << false << "fallback";
        QTest::newRow("voice gone from the service") << "v9" << true << "fallback";
        // The name of v3 is two spaces, which counts as no name.
        QTest::newRow("nameless voice") << "v3" << true << "fallback";
        QTest::newRow("nothing stored") << "" << true << "fallback";
    }
    void voiceRowSubtitle() {
        QFETCH(QString, stored);
        QFETCH(bool, loaded);
        QFETCH(QString, subtitle);
        const QVariantList voices{QVariantMap{{"voiceId", "v1"}, {"name", "Adam"}},
                                  QVariantMap{{"voiceId", "v2"}, {"name", "Mine"}},
                                  QVariantMap{{"voiceId", "v3"}, {"name", "  "}}};
        QCOMPARE(tandry::voiceRowSubtitle(loaded ? voices : QVariantList{}, stored, "fallback"), subtitle);
    }

    // Voices by category in the fixed order (unknown and blank categories are "other"), filtered by name,
    // category or description, the stored voice checked, a missing description shown as the id.
    void voiceChoiceGroups_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shape"); // "category:voiceId,voiceId"
        // Within a group the voices keep their incoming order, so b stays before a. Voice a is
        // filed under premade although its category is written "Premade"; d has an unknown
        // category and f a blank one, so both land in other.
        QTest::newRow("all") << "" << QStringList{"premade:b,a", "cloned:c", "generated:e", "other:d,f"};
        QTest::newRow("by name, any case") << "ROSE" << QStringList{"premade:a"};
        // Part of a word is enough to match, and groups left without a voice are dropped from the
        // result.
        QTest::newRow("by category") << "clon" << QStringList{"cloned:c"};
        QTest::newRow("by description") << "narrator" << QStringList{"premade:b", "other:d"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void voiceChoiceGroups() {
        QFETCH(QString, query);
        QFETCH(QStringList, shape);
        // Builds one voice entry, so that the list below reads as a table of id, name, category
        // and description.
        const auto voice = [](const char* id, const char* name, const char* category,
                              const char* description) {
            return QVariant(QVariantMap{
                {"voiceId", id}, {"name", name}, {"category", category}, {"description", description}});
        };
        const QVariantList voices{voice("b", "Adam", "premade", "calm narrator"),
                                  voice("a", "Rose", "Premade", ""),
                                  voice("c", "Mine", "cloned", ""),
                                  voice("d", "Odd", "famous", "deep narrator"),
                                  voice("e", "Gen", "generated", ""),
                                  voice("f", "Blank", "", "")};
        // Voice c is passed as the stored one, so it is the one that must come back checked.
        const QVariantList groups = tandry::voiceChoiceGroups(voices, query, QStringLiteral("c"));
        QStringList seen;
        for (const QVariant& group : groups) {
            QStringList ids;
            for (const QVariant& row : group.toMap().value("voices").toList())
                ids << row.toMap().value("voiceId").toString();
            // Flattens a group to text such as "premade:b,a", so one comparison covers the group
            // order, the voice order and the membership.
            seen << group.toMap().value("category").toString() + ":" + ids.join(',');
        }
        QCOMPARE(seen, shape);
        // The positions used here exist only in the unfiltered result, where group 0 is premade
        // with b and a, and group 1 is cloned with c.
        if (query.isEmpty()) {
            const QVariantList premade = groups.first().toMap().value("voices").toList();
            // Voice a has an empty description, so its id stands in as the subtitle.
            QCOMPARE(premade.at(1).toMap().value("subtitle").toString(), QStringLiteral("a"));
            QCOMPARE(premade.at(0).toMap().value("subtitle").toString(), QStringLiteral("calm narrator"));
            QVERIFY(groups.at(1).toMap().value("voices").toList().first().toMap().value("checked").toBool());
            QVERIFY(!premade.first().toMap().value("checked").toBool());
        }
    }

    void voiceLanguageSearch() {
        const auto codes = [](const QVariantList& rows) {
            QStringList found;
            for (const QVariant& row : rows)
                found << row.toMap().value(QStringLiteral("code")).toString();
            return found;
        };
        const QVariantList all = voiceLanguageRows(QString(), QVariant(), QStringLiteral("auto"));
        // The count includes the auto-detect row, which comes first, carries the subtitle passed
        // in and is checked when nothing is stored.
        QCOMPARE(all.size(), 46);
        QCOMPARE(all.first().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("auto"));
        QVERIFY(all.first().toMap().value(QStringLiteral("checked")).toBool());
        // Name, native name, code and region, in any case.
        QVERIFY(codes(voiceLanguageRows(QStringLiteral("GERMAN"), QVariant(), {}))
                    .contains(QStringLiteral("de-DE")));
        QVERIFY(codes(voiceLanguageRows(QStringLiteral("deutsch"), QVariant(), {}))
                    .contains(QStringLiteral("de-DE")));
        QVERIFY(codes(voiceLanguageRows(QStringLiteral("de-de"), QVariant(), {}))
                    .contains(QStringLiteral("de-DE")));
        // A query that matches nothing gives an empty list, so the auto-detect row is filtered
        // like the others.
        QVERIFY(voiceLanguageRows(QStringLiteral("no such language"), QVariant(), {}).isEmpty());
        // With a code stored there must be exactly one mark in the whole list, so two rows can
        // never look chosen at once.
        const QVariantList checked = voiceLanguageRows(QString(), QStringLiteral("de-DE"), {});
        int marks = 0;
        for (const QVariant& row : checked)
            marks += row.toMap().value(QStringLiteral("checked")).toBool() ? 1 : 0;
        QCOMPARE(marks, 1);
    }

    void colorPickerFormulas_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("startHex");
        QTest::addColumn<QPointF>("panelPoint");
        QTest::addColumn<double>("hueX");
        QTest::addColumn<QString>("picked");
        // Panel 200 x 170, hue bar 360 wide.
        QTest::newRow("red corner") << "#ff0000"
                                    << "#ff0000" << QPointF(200, 0) << 0.0 << "#ff0000";
        // The panel's x gives the saturation and its y the brightness, from the top down. At x = 0
        // the saturation is 0, which is white at full brightness whatever the hue.
        QTest::newRow("left edge is white") << "#ff0000"
                                            << "#ff0000" << QPointF(0, 0) << 0.0 << "#ffffff";
        // At y = 170 the brightness is 0, so the result is black although the hue is 120.
        QTest::newRow("bottom is black") << "#00ff00"
                                         << "#00ff00" << QPointF(200, 170) << 120.0 << "#000000";
        // The point (900, -40) is taken as (200, 0), the corner of full saturation and brightness,
        // which at hue 240 is pure blue.
        QTest::newRow("beyond the panel is clamped") << "#0000ff"
                                                     << "#0000ff" << QPointF(900, -40) << 240.0 << "#0000ff";
        // A start that cannot be read becomes hue 270, saturation 70, brightness 90. The largest
        // channel is 0.9 * 255 = 229.5, rounded to 230 or e6, and the smallest is 0.27 * 255 =
        // 68.85, rounded to 69 or 45.
        QTest::newRow("unreadable start: 270/70/90") << "purple"
                                                     << "#9545e6" << QPointF(200, 0) << 180.0 << "#00ffff";
        // The middle of the panel gives saturation 50 and brightness 50. At hue 60 red and green
        // are 127.5, rounded to 128 or 80, and blue is 63.75, rounded to 64 or 40, hence #808040.
        QTest::newRow("short form") << "#0f0"
                                    << "#00ff00" << QPointF(100, 85) << 60.0 << "#808040";
    }
    void colorPickerFormulas() {
        QFETCH(QString, start);
        QFETCH(QString, startHex);
        QFETCH(QPointF, panelPoint);
        QFETCH(double, hueX);
        QFETCH(QString, picked);
        ColorPickerModel picker;
        QSignalSpy reports(&picker, &ColorPickerModel::picked);
        picker.setStart(start);
        QCOMPARE(picker.hex(), startHex);
        // Setting the start colour is not a pick, so it must not be reported as one.
        QCOMPARE(reports.count(), 0);
        picker.pickPanel(panelPoint.x(), panelPoint.y(), 200, 170);
        // The hue comes last and keeps the saturation and brightness picked on the panel, so the
        // final report combines both picks.
        picker.pickHue(hueX, 360);
        // Each pick reports once, even when the colour stays the same, as in the red corner case.
        QCOMPARE(reports.count(), 2);
        QCOMPARE(reports.last().at(0).toString(), picked);
    }

    void colourThatCannotBeWritten() {
        // Not-a-number cannot be turned into channel values, so a fixed fallback colour is
        // returned.
        QCOMPARE(hsvToHex(Hsv{std::numeric_limits<double>::quiet_NaN(), 50, 50}), QString("#8839ef"));
        // Hue 360 is the same point on the colour circle as 0, so the far end of the hue bar gives
        // red again.
        QCOMPARE(hsvToHex(Hsv{360, 100, 100}), QString("#ff0000"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "test_settings_rules.moc"
