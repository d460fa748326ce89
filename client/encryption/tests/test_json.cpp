/*
 * Checks that parseJson takes exactly one JSON value, bare scalars included, and that toJson
 * writes it back without added spacing. Accepted texts sit in a data table and must survive a
 * round trip; refused ones share a loop.
 */
#include "encryption/json.h"

#include <QJsonObject>
#include <QTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void parsesEveryKindOfValue_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("string") << QByteArray(R"("Hello")") << QJsonValue("Hello");
        QTest::newRow("number") << QByteArray("42.5") << QJsonValue(42.5);
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("white space around") << QByteArray(" true \n") << QJsonValue(true);
    }
    void parsesEveryKindOfValue() {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, expected);
        const auto value = tandry::parseJson(text);
        // A parsed JSON null is a filled optional holding Null, so has_value tells it from a
        // failed parse.
        QVERIFY(value.has_value());
        QCOMPARE(*value, expected);
        QCOMPARE(tandry::parseJson(tandry::toJson(*value)), value);
    }

    void rejectsWhatIsNotOneValue() {
        // Inside brackets "" and "1,2" would be valid arrays of zero and two elements, yet neither
        // is one value.
        for (const char* text : {"", "1,2", "{", "]", "[1]]", "nul", "\"a\" \"b\""})
            QVERIFY2(!tandry::parseJson(text).has_value(), text);
    }

    void writesCompactText() {
        QCOMPARE(tandry::toJson(QJsonValue("Hello, World!")), QByteArray(R"("Hello, World!")"));
        QCOMPARE(tandry::toJson(QJsonObject{{"a", QJsonValue::Null}}), QByteArray(R"({"a":null})"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
