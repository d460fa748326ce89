// The developer index's relative times and connection line, the log's first lines and masked constants.
#include "connection/log.h"
#include "dev/dev_texts.h"

#include <QTest>

using namespace tandry;

class DevTextsTest : public QObject {
    Q_OBJECT

private slots:
    void relative_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(9999) << "Just now";
        QTest::newRow("ten seconds") << qint64(10000) << "10s ago";
        QTest::newRow("45 seconds") << qint64(45000) << "45s ago";
        QTest::newRow("one minute") << qint64(60000) << "1m ago";
        QTest::newRow("59 minutes") << qint64(3599999) << "59m ago";
        QTest::newRow("hours") << qint64(5 * 3600000 + 1) << "5h ago";
        QTest::newRow("days") << qint64(6 * 86400000LL) << "6d ago";
    }
    void relative() {
        QFETCH(qint64, age);
        const qint64 now = 1'700'000'000'000;
        QTEST(relativeTime(now - age, now), "text");
        // A week and more: the date.
        QVERIFY(!relativeTime(now - 8 * 86400000LL, now).endsWith("ago"));
    }

    void socketLine_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("text");
        QTest::newRow("connected") << "connected" << true << "Connected 45s ago";
        QTest::newRow("dropped 45 s ago") << "disconnected" << true << "Last connected 45s ago";
        QTest::newRow("error") << "error" << true << "Last connected 45s ago";
        QTest::newRow("connecting") << "connecting" << true << "Connecting to server...";
        QTest::newRow("dropped, times unknown") << "disconnected" << false << "No connection info";
        QTest::newRow("unknown status") << "odd" << true << "No connection info";
    }
    void socketLine() {
        QFETCH(QString, status);
        QFETCH(bool, known);
        const qint64 now = 1'700'000'000'000;
        const std::optional<qint64> at = known ? std::optional<qint64>(now - 45000) : std::nullopt;
        QTEST(socketSubtitle(status, at, at, now), "text");
    }

    void socketIcon_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("icon");
        for (const char* known : {"connected", "connecting", "error", "disconnected"})
            QTest::newRow(known) << known << known;
        QTest::newRow("empty") << ""
                               << "unknown";
        QTest::newRow("other word") << "reconnecting"
                                    << "unknown";
    }
    void socketIcon() {
        QFETCH(QString, status);
        QTEST(socketIconKind(status), "icon");
    }

    void theLogIsSeededOnceAndOnlyWhenEmpty() {
        Log log;
        seedLog(log);
        seedLog(log);
        QCOMPARE(log.getCount(), 3);
        QVERIFY(log.getLogs().join('\n').contains("Application started successfully"));
        Log busy;
        busy.log("already here");
        seedLog(busy);
        QCOMPARE(busy.getCount(), 1);
    }

    void secretsAreMasked() {
        QCOMPARE(maskedConstant("analyticsKey", "phc_123"), QString("••••••••"));
        QCOMPARE(maskedConstant("AUTH_TOKEN", "abc"), QString("••••••••"));
        QCOMPARE(maskedConstant("serverUrl", "https://x"), QString("https://x"));
        // Any other value: the secrets of its addresses.
        QCOMPARE(maskedConstant("serverUrl", "https://me:pw@x.example/in?project=7&token=t"),
                 QString("https://••••••••@x.example/in?project=7&token=••••••••"));
        QCOMPARE(maskedConstant("apiKey", ""), QString(""));
    }
};

QTEST_GUILESS_MAIN(DevTextsTest)
#include "test_dev_texts.moc"
