/*
 * Gives loadAppConfig lists of JSON documents and compares the object it returns with the one
 * expected for each row.
 */
#include "connection/app_config.h"

#include <QJsonDocument>
#include <QTest>

using namespace tandry;

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void mergesExtraApp_data() {
        QTest::addColumn<QList<QByteArray>>("copies");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QList<QByteArray>{} << QByteArray("{}");
        QTest::newRow("one") << QList<QByteArray>{"{\"extra\":{\"app\":{\"postHogKey\":\"k\"}}}"}
                             << QByteArray("{\"postHogKey\":\"k\"}");
        // The later copy wins only for the members it has: postHogKey goes from a to b, while
        // serverUrl survives from the first copy.
        QTest::newRow("second overrides per member")
            << QList<QByteArray>{"{\"extra\":{\"app\":{\"postHogKey\":\"a\",\"serverUrl\":\"https://s\"}}}",
                                 "{\"extra\":{\"app\":{\"postHogKey\":\"b\"}}}"}
            << QByteArray("{\"postHogKey\":\"b\",\"serverUrl\":\"https://s\"}");
        // Text that isn't JSON, an extra that is a string and a top-level array are each passed
        // over, and the copy after them still counts.
        QTest::newRow("unreadable copies add nothing")
            << QList<QByteArray>{"not json", "{\"extra\":\"x\"}", "[1]",
                                 "{\"extra\":{\"app\":{\"serverUrl\":\"u\"}}}"}
            << QByteArray("{\"serverUrl\":\"u\"}");
    }

    void mergesExtraApp() {
        QFETCH(QList<QByteArray>, copies);
        QFETCH(QByteArray, expected);
        // Comparing parsed objects ignores member order and spacing. An expected text that fails
        // to parse would become an empty object.
        QCOMPARE(loadAppConfig(copies), QJsonDocument::fromJson(expected).object());
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "test_app_config.moc"
