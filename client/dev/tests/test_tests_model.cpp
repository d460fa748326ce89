// The test screen's model: runs on the window's thread, one suite run twice keeps one result, an unknown
// suite leaves the results alone, the results read as text, and a run ends with the screen.
#include "dev/tests_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace tandry;

class TestsModelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function. Both tests describe suites on the runner that
    // testRunner() hands out, so it is cleared between them.
    void cleanup() { devtests::testRunner().clear(); }

    void suitesRunOnThisThreadAndReplaceTheirResults() {
        TestsModel model;
        devtests::describe(QStringLiteral("thread"), [] {
            // The thread is captured while the suite is described and compared when the body runs,
            // so this passes only if the model runs the body on that same thread.
            devtests::it(QStringLiteral("runs here"), [main = QThread::currentThread()] {
                devtests::expect(QThread::currentThread() == main).toBeTruthy();
            });
            devtests::it(QStringLiteral("fails"), [] { devtests::expect(1).toBe(2); });
        });
        model.runSuite(QStringLiteral("thread"));
        // Holds because the run sets its flag before it first suspends and does not finish inside
        // the call. QTRY_VERIFY then turns the event loop until the run is over.
        QVERIFY(model.running());
        QTRY_VERIFY(!model.running());
        model.runSuite(QStringLiteral("hmac_sha512"));
        QTRY_VERIFY(!model.running());
        // "thread" ran first and "hmac_sha512" second, so this rerun must move "thread" to the
        // end: two results rather than three, with 2 + 1 = 3 tests and one failure.
        model.runSuite(QStringLiteral("thread"));
        QTRY_VERIFY(!model.running());
        QCOMPARE(model.results().size(), 2);
        QCOMPARE(model.results().last().toMap().value("name").toString(), QStringLiteral("thread"));
        QCOMPARE(model.total(), 3);
        QCOMPARE(model.failed(), 1);
        QVERIFY(model.resultsText().contains("✓ runs here"));
        QVERIFY(model.resultsText().contains("✗ fails"));
        QVERIFY(model.resultsText().contains("Expected 2 but got 1"));

        model.runSuite(QStringLiteral("unknown"));
        QTRY_VERIFY(!model.running());
        QCOMPARE(model.results().size(), 2);

        const QVariantList suites = model.suites();
        const auto row = [&](const QString& name) {
            for (const QVariant& suite : suites) {
                if (suite.toMap().value("name") == name)
                    return suite.toMap();
            }
            return QVariantMap();
        };
        QCOMPARE(row("thread").value("subtitle").toString(), QStringLiteral("1/2 tests passed"));
        QCOMPARE(row("thread").value("state").toString(), QStringLiteral("failed"));
        QCOMPARE(row("hmac_sha512").value("subtitle").toString(), QStringLiteral("1/1 tests passed"));
        QCOMPARE(row("hmac_sha512").value("state").toString(), QStringLiteral("passed"));
        // Listed though this test never runs it, so the row has no result behind it.
        QCOMPARE(row("AES Tests").value("subtitle").toString(), QStringLiteral("Not run"));
        QCOMPARE(row("AES Tests").value("state").toString(), QStringLiteral("none"));
    }

    // Closing the screen mid-run ends the run before its next test; nothing touches the model afterwards.
    void aRunEndsWithTheScreen() {
        static int ran = 0;
        static TestsModel* shown = nullptr;
        ran = 0;
        shown = new TestsModel;
        devtests::describe(QStringLiteral("closing"), [] {
            devtests::it(QStringLiteral("closes the screen"), [] {
                ++ran;
                // Deletes the model from inside its own run, while runSuiteNow is still waiting
                // for the runner.
                delete shown;
            });
            devtests::it(QStringLiteral("never runs"), [] { ++ran; });
        });
        shown->runSuite(QStringLiteral("closing"));
        QTRY_COMPARE(ran, 1);
        // Gives the event loop time to start the second test, which would raise the count to 2.
        QTest::qWait(50);
        QCOMPARE(ran, 1);
    }
};

QTEST_GUILESS_MAIN(TestsModelTest)
#include "test_tests_model.moc"
