#pragma once

#include "encryption/json.h"
#include "encryption/schema.h"

#include <QByteArray>
#include <QTest>

// Helpers for tables of JSON cases: inputs and expectations are written as JSON text.
namespace tandry::testing {

inline QJsonValue json(const QByteArray& text) {
    const auto value = parseJson(text);
    if (!value)
        qFatal("bad JSON in a test table: %s", text.constData());
    return *value;
}

// Checks `input` against `schema`. `expected` is the cleaned value as JSON text, or "!" followed by the error
// for a failure.
inline void verifyParse(const schema::Schema& schema, const QByteArray& input, const QByteArray& expected) {
    const schema::ParseResult result = schema.safeParse(json(input));
    if (expected.startsWith('!')) {
        QVERIFY2(!result.ok(), toJson(result.value.value_or(QJsonValue())).constData());
        QCOMPARE(result.error, QString::fromUtf8(expected.mid(1)));
    } else {
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(toJson(*result.value), toJson(json(expected)));
    }
}

// A table of (input, expected) JSON texts, checked against one schema with verifyParse.
inline void addParseColumns() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
}

inline void parseRow(const char* name, const QByteArray& input, const QByteArray& expected) {
    QTest::newRow(name) << input << expected;
}

inline void verifyParseRow(const schema::Schema& schema) {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    verifyParse(schema, input, expected);
}

} // namespace tandry::testing
