// The test screen's model: runs off the calling thread, one suite run twice keeps one result, an unknown
// suite leaves the results alone, and the results read as text.
#include "dev/tests_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace tandry;

class TestsModelTest : public QObject {
    Q_OBJECT

private slots:
    void suitesRunOffThisThreadAndReplaceTheirResults() {
        devtests::describe(QStringLiteral("thread"), [] {
            devtests::it(QStringLiteral("runs elsewhere"), [main = QThread::currentThread()] {
                devtests::expect(QThread::currentThread() != main).toBeTruthy();
            });
            devtests::it(QStringLiteral("fails"), [] { devtests::expect(1).toBe(2); });
        });
        TestsModel model;
        model.runSuite(QStringLiteral("thread"));
        QVERIFY(model.running());
        QTRY_VERIFY(!model.running());
        model.runSuite(QStringLiteral("hmac_sha512"));
        QTRY_VERIFY(!model.running());
        model.runSuite(QStringLiteral("thread"));
        QTRY_VERIFY(!model.running());
        QCOMPARE(model.results().size(), 2);
        QCOMPARE(model.results().last().toMap().value("name").toString(), QStringLiteral("thread"));
        QCOMPARE(model.total(), 3);
        QCOMPARE(model.failed(), 1);
        QVERIFY(model.resultsText().contains("✗ fails"));
        QVERIFY(model.resultsText().contains("Expected 2 but got 1"));

        model.runSuite(QStringLiteral("unknown"));
        QTRY_VERIFY(!model.running());
        QCOMPARE(model.results().size(), 2);

        const QVariantList suites = model.suites();
        QCOMPARE(suites.at(0).toMap().value("subtitle").toString(), QStringLiteral("1/2 tests passed"));
        QCOMPARE(suites.at(0).toMap().value("state").toString(), QStringLiteral("failed"));
        QCOMPARE(suites.at(1).toMap().value("subtitle").toString(), QStringLiteral("1/1 tests passed"));
        QCOMPARE(suites.at(2).toMap().value("subtitle").toString(), QStringLiteral("Not run"));
    }
};

QTEST_GUILESS_MAIN(TestsModelTest)
#include "test_tests_model.moc"
