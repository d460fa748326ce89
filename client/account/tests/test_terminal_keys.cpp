/*
 * Checks, row by row, how a terminal key is read from three places: a URL query, route parameters
 * and a URL fragment. Each test slot has a _data slot that fills its table; Qt Test runs that
 * first and then the slot once for each row. An empty expected key means that the input holds
 * none.
 */
#include "account/link_approval.h"

#include <QTest>

using namespace tandry;

// Where the terminal screens find the key.
class TestTerminalKeys : public QObject {
    Q_OBJECT

private slots:
    void keyFromTheQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");
        QTest::newRow("the key alone") << "AbC-_1"
                                       << "AbC-_1";
        QTest::newRow("with the question mark") << "?AbC-_1"
                                                << "AbC-_1";
        QTest::newRow("the first of several") << "AbC&other=1"
                                              << "AbC";
        QTest::newRow("a value is not part of the name") << "AbC=x"
                                                         << "AbC";
        QTest::newRow("none") << ""
                              << "";
    }
    void keyFromTheQuery() {
        // The name and type here must match a column added in the _data slot, or Qt Test aborts
        // the run.
        QFETCH(QString, query);
        QFETCH(QString, key);
        QCOMPARE(terminalKeyFromQuery(query), key);
    }

    void keyFromTheRouteParams_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("key");
        QTest::newRow("the key") << QVariantMap{{"AbC-_1", ""}} << "AbC-_1";
        QTest::newRow("beside a fragment") << QVariantMap{{"fragment", ""}, {"AbC", ""}} << "AbC";
        // Differs from the query, where "AbC=x" still gives "AbC": here the name "x" is no key
        // because it carries the value "1".
        QTest::newRow("a parameter with a value is none") << QVariantMap{{"x", "1"}} << "";
        QTest::newRow("nothing") << QVariantMap{} << "";
    }
    void keyFromTheRouteParams() {
        QFETCH(QVariantMap, params);
        QFETCH(QString, key);
        QCOMPARE(terminalKeyFromParams(params), key);
    }

    void keyFromTheFragment_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("key");
        QTest::newRow("key") << "key=AbC"
                             << "AbC";
        QTest::newRow("with the hash") << "#key=AbC"
                                       << "AbC";
        // In a fragment the key is the value after "key=", while in a query it is the name itself.
        QTest::newRow("another fragment") << "other=AbC"
                                          << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void keyFromTheFragment() {
        QFETCH(QString, fragment);
        QFETCH(QString, key);
        QCOMPARE(terminalKeyFromFragment(fragment), key);
    }
};

QTEST_GUILESS_MAIN(TestTerminalKeys)
#include "test_terminal_keys.moc"
