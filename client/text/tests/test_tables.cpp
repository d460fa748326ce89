/*
 * Checks the real translation tables against each other and against two data files in the source
 * tree, one listing keys with their parameter names and one quoting English texts. Each test loads
 * its tables afresh through loadTable and then either compares the flat maps from leaves() or
 * calls translate() with sample parameters. English is the reference for keys, parameters and the
 * product name, so a change there has to be carried into the other tables. The helpers that read
 * files or tables end the whole run on failure.
 */
#include "text/languages.h"
#include "text/text_template.h"
#include "text/translation_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace tandry;

namespace {

// The tables compiled into the program.
const QStringList tableCodes{"en", "ru", "pl", "es", "pt", "ca", "zh-Hans"};

// Empty params stand for a fixed text. A function leaf that declares no parameters therefore
// cannot be described in the key list.
struct ExpectedKey {
    QString key;
    QStringList params;
};

// The lines of a file under tests/data, without blank lines and "#" comments.
QList<QByteArray> dataLines(const char* name) {
    // TANDRY_SOURCE_DIR has to be a string literal set at build time, since it is joined to the
    // path by the compiler. The data is read from the source tree while the test runs.
    QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/text/tests/data/") + QLatin1String(name));
    // QVERIFY returns from the function without a value, so a helper that returns one cannot use
    // it; qFatal stops the run instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    QList<QByteArray> lines = file.readAll().split('\n');
    // A # starts a comment only as the first character of a line. Kept lines stay untrimmed.
    lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty() || line.startsWith('#'); });
    return lines;
}

// Every key the screens read, with the parameter names of its function leaves.
QList<ExpectedKey> expectedKeys() {
    QList<ExpectedKey> keys;
    for (const QByteArray& line : dataLines("keys.txt")) {
        // A line holds a key and, for a function leaf, its names joined by commas: "a.b
        // path,count" gives the key a.b with path and count. Blank lines are already gone, so
        // fields[0] exists.
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        keys.append({fields[0], fields.size() > 1 ? fields[1].split(u',') : QStringList()});
    }
    return keys;
}

TranslationTable loadTable(const QString& code) {
    auto table = TranslationTable::load(code);
    if (!table)
        qFatal("table %s does not load", qPrintable(code));
    return *table;
}

// Parameter values that exercise every form: 1, a "few" count and a "many" count.
QList<QVariantMap> sampleParams(const QStringList& names) {
    QList<QVariantMap> samples;
    // In Russian and Polish 1 picks the first form, 3 and 22 the second, 5 and 0 the third. Every
    // parameter of a sample gets the same number, even one that normally holds words, because a
    // plain insert can show a number too.
    for (int number : {1, 3, 5, 22, 0}) {
        QVariantMap params;
        for (const QString& name : names)
            params.insert(name, number);
        samples.append(params);
    }
    return samples;
}

// English texts that screens show word for word; parameters as JSON, none for a fixed text.
struct QuotedText {
    QString key;
    std::optional<QVariantMap> params;
    QString expected;
};

QList<QuotedText> quotedEnglishTexts() {
    QList<QuotedText> texts;
    for (const QByteArray& line : dataLines("quoted_english.tsv")) {
        // The line is split as bytes before decoding, which cannot cut a character: in UTF-8 a tab
        // byte never occurs inside a longer sequence.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            qFatal("malformed line: %s", line.constData());
        std::optional<QVariantMap> params;
        // An empty middle field means a call without parameters. Writing {} there would mean a
        // call with an empty record, which a function leaf treats differently.
        if (!fields[1].isEmpty())
            params = QJsonDocument::fromJson(fields[1]).object().toVariantMap();
        texts.append({QString::fromUtf8(fields[0]), params, QString::fromUtf8(fields[2])});
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QVariantMap>)

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void everyListedKeyIsInEveryTable() {
        const auto keys = expectedKeys();
        // The number is pinned so that a shortened key list fails instead of quietly checking
        // less. It has to change whenever a key is added to or removed from the list.
        QCOMPARE(keys.size(), 616);
        for (const QString& code : tableCodes) {
            const auto leaves = loadTable(code).leaves();
            for (const auto& expected : keys) {
                const auto leaf = leaves.constFind(expected.key);
                QVERIFY2(leaf != leaves.constEnd(), qPrintable(code + ": missing " + expected.key));
                QVERIFY2(leaf->wellFormed, qPrintable(code + ": malformed " + expected.key));
                // The order of the names counts as well, because the lists are compared item by
                // item.
                QCOMPARE(leaf->params.value_or(QStringList()), expected.params);
                // The comparison above cannot tell a fixed text from a function leaf with an empty
                // parameter list, as both end up as an empty list. This one requires a key listed
                // without names to be a fixed text.
                QCOMPARE(leaf->params.has_value(), !expected.params.isEmpty());
            }
        }
    }

    void tablesAgreeOnKeysAndParameters() {
        const auto english = loadTable("en").leaves();
        for (const QString& code : tableCodes) {
            const auto leaves = loadTable(code).leaves();
            // QMap keeps its keys sorted, so the order in the JSON does not matter. Once this
            // holds, each key looked up in english below is there.
            QCOMPARE(leaves.keys(), english.keys());
            for (auto it = leaves.begin(); it != leaves.end(); ++it) {
                // On a const QMap the brackets return a value and insert nothing; the reference
                // keeps that value alive for the rest of the pass.
                const auto& reference = english[it.key()];
                QVERIFY2(it->params.has_value() == reference.params.has_value(),
                         qPrintable(code + ": function in one table only: " + it.key()));
                QVERIFY2(it->params == reference.params,
                         qPrintable(code + ": parameters differ: " + it.key()));
            }
        }
    }

    void everyTextIsFilledAndUsesOnlyItsParameters() {
        for (const QString& code : tableCodes) {
            const auto table = loadTable(code);
            const auto leaves = table.leaves();
            for (auto it = leaves.begin(); it != leaves.end(); ++it) {
                const QString where = code + ": " + it.key();
                QVERIFY2(it->wellFormed, qPrintable(where));
                QVERIFY2(!it->text.trimmed().isEmpty(), qPrintable(where + " is empty"));
                QVERIFY2(it->text == it->text.trimmed(), qPrintable(where + " has surrounding blanks"));
                // Fixed texts are returned as they are and never filled, so a brace in one would
                // reach the screen.
                if (!it->params) {
                    QVERIFY2(!it->text.contains(u'{') && !it->text.contains(u'}'),
                             qPrintable(where + " is a text leaf with a placeholder"));
                    continue;
                }
                // Parsing uses the table's own plural rule, so a plural with two forms is refused
                // in a table whose rule needs three.
                const auto names = textTemplateNames(it->text, table.pluralRule());
                QVERIFY2(names.has_value(), qPrintable(where + " does not parse"));
                for (const QString& name : *names)
                    QVERIFY2(it->params->contains(name), qPrintable(where + " uses unknown " + name));
                // Every value the screen passes is shown: a plural form alone would drop the number.
                for (const QString& name : *it->params)
                    QVERIFY2(it->text.contains(u'{' + name + u'}'),
                             qPrintable(where + " never shows " + name));
                // translate() reports failure only by returning the key, so comparing with the key
                // is how the test notices it. No function text may therefore fill to exactly its
                // own key.
                for (const QVariantMap& params : sampleParams(*it->params)) {
                    const QString text = table.translate(it.key(), params);
                    QVERIFY2(text != it.key(), qPrintable(where + " fails with its own parameters"));
                    // The sample values are plain numbers, so a brace in the result could only
                    // come from the template.
                    QVERIFY2(!text.contains(u'{'), qPrintable(where));
                }
            }
        }
    }

    void productNameIsNeverTranslated() {
        const auto english = loadTable("en").leaves();
        for (const QString& code : tableCodes) {
            const auto leaves = loadTable(code).leaves();
            for (auto it = english.begin(); it != english.end(); ++it) {
                // Only the number of occurrences is compared, not their position, since word order
                // differs between languages.
                const auto count = it->text.count(QStringLiteral("Tandry"));
                QVERIFY2(leaves[it.key()].text.count(QStringLiteral("Tandry")) == count,
                         qPrintable(code + ": product name differs in " + it.key()));
            }
        }
    }

    void otherTablesAreTranslations() {
        const auto english = loadTable("en").leaves();
        for (const QString& code : tableCodes) {
            if (code == u"en")
                continue;
            const auto leaves = loadTable(code).leaves();
            // Counts the texts identical to English. The limit is a sixth of the table in whole
            // numbers: with 616 keys that is 102, so at most 101 may be equal.
            int same = 0;
            for (auto it = english.begin(); it != english.end(); ++it)
                same += leaves[it.key()].text == it->text;
            // Names of products, models and modes stay as they are; the sentences do not.
            QVERIFY2(same < english.size() / 6,
                     qPrintable(code + ": " + QString::number(same) + " texts as in English"));
        }
    }

    void slavicPluralsThroughRealKeys_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("word");
        QTest::newRow("ru one") << "ru" << QList<int>{1, 21, 101} << "минуту";
        QTest::newRow("ru few") << "ru" << QList<int>{2, 3, 4, 22, 104} << "минуты";
        QTest::newRow("ru many") << "ru" << QList<int>{5, 11, 12, 13, 14, 111, 25} << "минут";
        QTest::newRow("pl one") << "pl" << QList<int>{1} << "minuta";
        QTest::newRow("pl few") << "pl" << QList<int>{2, 3, 4, 22} << "minuty";
        // 21 is many in Polish but stands in the "ru one" row above; the two rules must not be
        // merged.
        QTest::newRow("pl many") << "pl" << QList<int>{12, 13, 14, 5, 21} << "minut";
    }
    void slavicPluralsThroughRealKeys() {
        QFETCH(QString, code);
        QFETCH(QList<int>, counts);
        QFETCH(QString, word);
        const auto table = loadTable(code);
        for (int count : counts) {
            const QString text = table.translate("time.minutesAgo", {{"count", count}});
            // The blank after the word is essential: without it "минут" would also accept "минуту"
            // and "минуты", and "minut" would accept "minuta" and "minuty".
            QVERIFY2(text.startsWith(QString::number(count) + u' ' + word + u' '), qPrintable(text));
        }
    }

    void russianTexts() {
        const auto ru = loadTable("ru");
        QCOMPARE(ru.translate("common.cancel"), QString("Отмена"));
        QCOMPARE(ru.translate("time.hoursAgo", {{"count", 22}}), QString("22 часа назад"));
        // 11 ends in 1 but takes the many form, unlike the 21 further down.
        QCOMPARE(ru.translate("sessionHistory.daysAgo", {{"count", 11}}), QString("11 дней назад"));
        QCOMPARE(ru.translate("settingsVoice.language.footer", {{"count", 46}}),
                 QString("Доступно 46 языков"));
        // With 21 the opening word changes together with the noun, so agreement outside the noun
        // is covered too.
        QCOMPARE(ru.translate("settingsVoice.language.footer", {{"count", 21}}), QString("Доступен 21 язык"));
        QCOMPARE(ru.translate("tools.taskView.moreTools", {{"count", 3}}), QString("+3 инструмента"));
    }

    void polishTexts() {
        const auto pl = loadTable("pl");
        QCOMPARE(pl.translate("common.cancel"), QString("Anuluj"));
        QCOMPARE(pl.translate("time.hoursAgo", {{"count", 1}}), QString("1 godzinę temu"));
        QCOMPARE(pl.translate("sessionHistory.daysAgo", {{"count", 3}}), QString("3 dni temu"));
        QCOMPARE(pl.translate("settingsVoice.language.footer", {{"count", 46}}),
                 QString("46 dostępnych języków"));
        // A text value and a count are filled in one call: the path is shown as it is, while 22 is
        // both shown and used to pick the few form.
        QCOMPARE(pl.translate("tools.desc.multiEditEdits", {{"path", "a.ts"}, {"count", 22}}),
                 QString("a.ts (22 zmiany)"));
    }

    void englishTextsOtherScreensRelyOn_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QVariantMap>>("params");
        QTest::addColumn<QString>("expected");
        const auto texts = quotedEnglishTexts();
        // A shortened file would only produce fewer rows and still pass, hence the lower bound.
        QVERIFY(texts.size() > 300);
        // The row name includes the expected text, which tells apart rows that quote one key with
        // different parameters.
        for (const QuotedText& text : texts)
            QTest::newRow(qPrintable(text.key + u' ' + text.expected))
                << text.key << text.params << text.expected;
    }
    void englishTextsOtherScreensRelyOn() {
        QFETCH(QString, key);
        QFETCH(std::optional<QVariantMap>, params);
        QFETCH(QString, expected);
        const auto english = loadTable("en");
        QCOMPARE(params ? english.translate(key, *params) : english.translate(key), expected);
    }
};

QTEST_GUILESS_MAIN(TestTables)
#include "test_tables.moc"
