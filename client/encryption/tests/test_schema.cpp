/*
 * Runs small JSON texts through schemas and checks either the cleaned value or the error message.
 * parses_data() lists the rows, parses() takes one row at a time, and schemaNamed() turns the name
 * in the row into a Schema. An expected text that begins with an exclamation mark stands for a
 * failure: the path of the bad field, if there is one, then the message. absentRootNeedsOptional()
 * works without the table, since an absent value cannot be written as JSON text.
 */
#include "encryption/schema.h"
#include "json_cases.h"

#include <QJsonObject>
#include <QTest>

using namespace tandry::schema;

namespace {

// Looks up a schema by the name used in the second argument of a row. A name that is not in the
// table yields any(), so a new row needs a name that matches a key here exactly.
Schema schemaNamed(const QString& name) {
    static const QHash<QString, Schema> schemas = {
        {"text", text()},
        {"number", number()},
        {"boolean", boolean()},
        {"literal", literal("a")},
        {"enum", oneOf({"x", "y"})},
        {"list", list(number())},
        {"map", map(boolean())},
        {"object",
         object(
             {{"a", text()}, {"b", number().optional()}, {"c", text().nullable()}, {"d", text().nullish()}})},
        {"open", openObject({{"a", text()}, {"b", number().optional()}})},
        {"tagged", discriminatedUnion("k", {{"one", object({{"x", number()}})}, {"two", object({})}})},
        {"ordered", unionOf({object({{"a", number()}}), object({{"b", text()}})})},
        {"refined",
         object({{"id", text().optional()}, {"sid", text().optional()}})
             .refine([](const QJsonValue& v) { return v.toObject().contains("id"); }, "needs id", "id")},
        {"defaults", object({{"n", number().withDefault(7)}, {"m", number().orElse(0).optional()}})},
        {"nested", object({{"items", list(object({{"id", text()}}))}})},
        {"any", object({{"v", any()}})},
        {"doubled", number().transform([](const QJsonValue& v) { return QJsonValue(v.toDouble() * 2); })},
    };
    return schemas.value(name, any());
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void parses_data() {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* name, const char* schema, const char* input, const char* expected) {
            QTest::newRow(name) << QString(schema) << QByteArray(input) << QByteArray(expected);
        };
        row("text", "text", R"("hi")", R"("hi")");
        row("number is not text", "text", "1", "!Expected string, received number");
        row("null is not text", "text", "null", "!Expected string, received null");
        row("number", "number", "1.5", "1.5");
        row("text is not a number", "number", R"("12")", "!Expected number, received string");
        row("boolean is not a number", "number", "true", "!Expected number, received boolean");
        row("boolean", "boolean", "false", "false");
        row("number is not a boolean", "boolean", "0", "!Expected boolean, received number");
        row("literal", "literal", R"("a")", R"("a")");
        row("other literal", "literal", R"("b")", R"(!Invalid literal value, expected "a")");
        row("enum", "enum", R"("y")", R"("y")");
        row("outside enum", "enum", R"("z")", "!Invalid enum value. Expected 'x' | 'y', received 'z'");
        row("list", "list", "[1,2]", "[1,2]");
        row("empty list", "list", "[]", "[]");
        // Paths count list items from 0, so the second item of this list is reported as 1.
        row("bad list item", "list", R"([1,"2"])", "!1: Expected number, received string");
        row("object is not a list", "list", "{}", "!Expected array, received object");
        row("map", "map", R"({"p":true,"q":false})", R"({"p":true,"q":false})");
        row("bad map value", "map", R"({"p":1})", "!p: Expected boolean, received number");
        row("object, all kinds", "object", R"({"a":"x","b":2,"c":null,"d":"y"})",
            R"({"a":"x","b":2,"c":null,"d":"y"})");
        row("object, absent optionals", "object", R"({"a":"x","c":"z"})", R"({"a":"x","c":"z"})");
        row("object, null nullish", "object", R"({"a":"x","c":"z","d":null})",
            R"({"a":"x","c":"z","d":null})");
        // "Required" is the message for an absent key, not for null: c is nullable, so its null
        // passes and the error is about a.
        row("missing required", "object", R"({"c":null})", "!a: Required");
        row("nullable is not optional", "object", R"({"a":"x"})", "!c: Required");
        // b is optional only, so a null is refused with a type error instead of being read as
        // absence.
        row("optional is not nullable", "object", R"({"a":"x","b":null,"c":null})",
            "!b: Expected number, received null");
        row("closed object drops extra keys", "object", R"({"a":"x","c":null,"z":1})",
            R"({"a":"x","c":null})");
        row("not an object", "object", "[]", "!Expected object, received array");
        row("open object keeps extra keys", "open", R"({"a":"x","z":[1]})", R"({"a":"x","z":[1]})");
        row("open object checks its fields", "open", R"({"a":"x","b":"2"})",
            "!b: Expected number, received string");
        // The member chosen by the tag drops unknown keys such as y, yet k stays in the result
        // although neither member names it.
        row("tagged member", "tagged", R"({"k":"one","x":1,"y":2})", R"({"k":"one","x":1})");
        row("tagged empty member", "tagged", R"({"k":"two"})", R"({"k":"two"})");
        row("tagged member failure", "tagged", R"({"k":"one"})", "!x: Required");
        row("unknown tag", "tagged", R"({"k":"three"})",
            "!k: Invalid discriminator value. Expected 'one' | 'two'");
        row("missing tag", "tagged", R"({"x":1})", "!k: Invalid discriminator value. Expected 'one' | 'two'");
        row("tag of wrong type", "tagged", R"({"k":1})",
            "!k: Invalid discriminator value. Expected 'one' | 'two'");
        row("first union member", "ordered", R"({"a":1,"b":"x"})", R"({"a":1})");
        // Members are tried in order and the first that fits wins. Here a is a string, which the
        // first member refuses, so the second one answers and drops a.
        row("second union member", "ordered", R"({"a":"1","b":"x"})", R"({"b":"x"})");
        row("no union member", "ordered", R"({"a":"1"})", "!Invalid input");
        row("refinement holds", "refined", R"({"id":"1"})", R"({"id":"1"})");
        row("refinement fails on its field", "refined", R"({"sid":"1"})", "!id: needs id");
        // The refinement itself would hold, since it only asks whether the key id exists; the
        // error has to come from the check of the field.
        row("refinement after fields", "refined", R"({"id":2})", "!id: Expected string, received number");
        // withDefault(7) fills in for an absent n only; the next row shows that an n of the wrong
        // type still fails.
        row("default when absent", "defaults", R"({"m":3})", R"({"m":3,"n":7})");
        row("default does not hide a wrong type", "defaults", R"({"n":"1"})",
            "!n: Expected number, received string");
        // orElse(0) turns the wrong type of m into 0. An absent m is accepted by the optional()
        // around it, so the next row has no m in its result.
        row("fallback on a wrong type", "defaults", R"({"n":1,"m":"3"})", R"({"m":0,"n":1})");
        row("fallback keeps optional absence", "defaults", R"({"n":1})", R"({"n":1})");
        row("nested path", "nested", R"({"items":[{"id":"a"},{"id":3}]})",
            "!items.1.id: Expected string, received number");
        row("nested extra keys dropped", "nested", R"({"items":[{"id":"a","x":1}]})",
            R"({"items":[{"id":"a"}]})");
        row("any passes values", "any", R"({"v":{"deep":[null]}})", R"({"v":{"deep":[null]}})");
        row("any passes absence", "any", R"({})", R"({})");
        row("transform", "doubled", "2", "4");
        row("transform runs after the check", "doubled", R"("2")", "!Expected number, received string");
    }
    // QTest calls this once for each row of parses_data(); the names given to QFETCH must match
    // the column names there.
    void parses() {
        QFETCH(QString, schema);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        tandry::testing::verifyParse(schemaNamed(schema), input, expected);
    }

    // An Undefined root fails with a message without a path, unless optional() accepts the absence
    // or withDefault() supplies a value.
    void absentRootNeedsOptional() {
        const QJsonValue absent(QJsonValue::Undefined);
        QCOMPARE(text().safeParse(absent).error, QString("Required"));
        QVERIFY(text().optional().safeParse(absent).ok());
        QCOMPARE(number().withDefault(0).safeParse(absent).value, QJsonValue(0));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
