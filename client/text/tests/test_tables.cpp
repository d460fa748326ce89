#include "text/languages.h"
#include "text/text_template.h"
#include "text/translation_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace tandry;

namespace {

// The tables compiled into the program.
const QStringList tableCodes{"en", "ru", "pl", "es", "pt", "ca", "zh-Hans"};

struct ExpectedKey {
    QString key;
    QStringList params;
};

// Every key the screens read, with the parameter names of its function leaves.
QList<ExpectedKey> expectedKeys() {
    QFile file(QStringLiteral(TANDRY_SOURCE_DIR "/client/text/tests/data/keys.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<ExpectedKey> keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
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
    for (int number : {1, 3, 5, 22, 0}) {
        QVariantMap params;
        for (const QString& name : names)
            params.insert(name, number);
        samples.append(params);
    }
    return samples;
}

} // namespace

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void everyListedKeyIsInEveryTable() {
        const auto keys = expectedKeys();
        QCOMPARE(keys.size(), 604);
        for (const QString& code : tableCodes) {
            const auto leaves = loadTable(code).leaves();
            for (const auto& expected : keys) {
                const auto leaf = leaves.constFind(expected.key);
                QVERIFY2(leaf != leaves.constEnd(), qPrintable(code + ": missing " + expected.key));
                QVERIFY2(leaf->wellFormed, qPrintable(code + ": malformed " + expected.key));
                QCOMPARE(leaf->params.value_or(QStringList()), expected.params);
                QCOMPARE(leaf->params.has_value(), !expected.params.isEmpty());
            }
        }
    }

    void tablesAgreeOnKeysAndParameters() {
        const auto english = loadTable("en").leaves();
        for (const QString& code : tableCodes) {
            const auto leaves = loadTable(code).leaves();
            QCOMPARE(leaves.keys(), english.keys());
            for (auto it = leaves.begin(); it != leaves.end(); ++it) {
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
                if (!it->params) {
                    QVERIFY2(!it->text.contains(u'{') && !it->text.contains(u'}'),
                             qPrintable(where + " is a text leaf with a placeholder"));
                    continue;
                }
                const auto names = textTemplateNames(it->text, table.pluralRule());
                QVERIFY2(names.has_value(), qPrintable(where + " does not parse"));
                for (const QString& name : *names)
                    QVERIFY2(it->params->contains(name), qPrintable(where + " uses unknown " + name));
                for (const QVariantMap& params : sampleParams(*it->params)) {
                    const QString text = table.translate(it.key(), params);
                    QVERIFY2(text != it.key(), qPrintable(where + " fails with its own parameters"));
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
        QTest::newRow("pl many") << "pl" << QList<int>{12, 13, 14, 5, 21} << "minut";
    }
    void slavicPluralsThroughRealKeys() {
        QFETCH(QString, code);
        QFETCH(QList<int>, counts);
        QFETCH(QString, word);
        const auto table = loadTable(code);
        for (int count : counts) {
            const QString text = table.translate("time.minutesAgo", {{"count", count}});
            QVERIFY2(text.startsWith(QString::number(count) + u' ' + word + u' '), qPrintable(text));
        }
    }

    void russianTexts() {
        const auto ru = loadTable("ru");
        QCOMPARE(ru.translate("common.cancel"), QString("Отмена"));
        QCOMPARE(ru.translate("time.hoursAgo", {{"count", 22}}), QString("22 часа назад"));
        QCOMPARE(ru.translate("sessionHistory.daysAgo", {{"count", 11}}), QString("11 дней назад"));
        QCOMPARE(ru.translate("settingsVoice.language.footer", {{"count", 46}}),
                 QString("Доступно 46 языков"));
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
        QCOMPARE(pl.translate("tools.desc.multiEditEdits", {{"path", "a.ts"}, {"count", 22}}),
                 QString("a.ts (22 zmiany)"));
    }

    void englishFunctionTexts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 minute") << "time.minutesAgo" << QVariantMap{{"count", 1}} << "1 minute ago";
        QTest::newRow("5 minutes") << "time.minutesAgo" << QVariantMap{{"count", 5}} << "5 minutes ago";
        QTest::newRow("1 day") << "sessionHistory.daysAgo" << QVariantMap{{"count", 1}} << "1 day ago";
        QTest::newRow("3 days") << "sessionHistory.daysAgo" << QVariantMap{{"count", 3}} << "3 days ago";
        QTest::newRow("more tools") << "tools.taskView.moreTools" << QVariantMap{{"count", 2}}
                                    << "+2 more tools";
        QTest::newRow("one more tool")
            << "tools.taskView.moreTools" << QVariantMap{{"count", 1}} << "+1 more tool";
        QTest::newRow("summary") << "files.summary" << QVariantMap{{"staged", 1}, {"unstaged", 3}}
                                 << "1 staged • 3 unstaged";
        QTest::newRow("voice languages")
            << "settingsVoice.language.footer" << QVariantMap{{"count", 46}} << "46 languages available";
        QTest::newRow("edit number") << "tools.multiEdit.editNumber"
                                     << QVariantMap{{"index", 2}, {"total", 5}} << "Edit 2 of 5";
        QTest::newRow("worktree") << "newSession.worktree.failed" << QVariantMap{{"error", "boom"}}
                                  << "Failed to create worktree: boom";
        QTest::newRow("notebook") << "tools.desc.editNotebookMode"
                                  << QVariantMap{{"path", "a.ipynb"}, {"mode", "replace"}}
                                  << "Edit Notebook(file: a.ipynb, mode: replace)";
        QTest::newRow("multi edit") << "tools.desc.multiEditEdits"
                                    << QVariantMap{{"path", "a.ts"}, {"count", 3}} << "a.ts (3 edits)";
        QTest::newRow("more files") << "tools.desc.modifyingMultipleFiles"
                                    << QVariantMap{{"file", "a.ts"}, {"count", 2}} << "a.ts and 2 more";
        QTest::newRow("show all") << "machineLauncher.showAll" << QVariantMap{{"count", 7}}
                                  << "Show all (7 paths)";
        QTest::newRow("context") << "agentInput.context.remaining" << QVariantMap{{"percent", 4}}
                                 << "4% left";
        QTest::newRow("last seen") << "status.lastSeen" << QVariantMap{{"time", "2 hours ago"}}
                                   << "last seen 2 hours ago";
        QTest::newRow("mode") << "message.switchedToMode" << QVariantMap{{"mode", "plan"}}
                              << "Switched to plan mode";
        QTest::newRow("loading file")
            << "files.loadingFile" << QVariantMap{{"fileName", "a.c"}} << "Loading a.c...";
    }
    void englishFunctionTexts() {
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        QCOMPARE(loadTable("en").translate(key, params), expected);
    }
};

QTEST_GUILESS_MAIN(TestTables)
#include "test_tables.moc"
