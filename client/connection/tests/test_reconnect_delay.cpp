#include "connection/reconnect_delay.h"

#include <QTest>

using namespace tandry;

class ReconnectDelayTest : public QObject {
    Q_OBJECT

private slots:
    void delays_data() {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("expected");

        // First decimal digit even: the deviation floor(r * 0.5 * base) is subtracted.
        QTest::newRow("first, r=0") << 0 << 0.0 << 1000;
        QTest::newRow("first, r=0.25 (digit 2)") << 0 << 0.25 << 875;
        QTest::newRow("first, r=0.09 (digit 0)") << 0 << 0.09 << 955;
        QTest::newRow("second, r=0.42 (digit 4)") << 1 << 0.42 << 1580;
        // Odd digit: added.
        QTest::newRow("first, r=0.15 (digit 1)") << 0 << 0.15 << 1075;
        QTest::newRow("first, r=0.999 (digit 9)") << 0 << 0.999 << 1499;
        QTest::newRow("second, r=0.3 (digit 3)") << 1 << 0.3 << 2300;
        QTest::newRow("third, r=0.5 (digit 5)") << 2 << 0.5 << 5000; // 4000 + 1000 reaches the cap exactly
        QTest::newRow("third, r=0.7 (digit 7)") << 2 << 0.7 << 5000; // 4000 + 1400 capped
        QTest::newRow("third, r=0.8 (digit 8)") << 2 << 0.8 << 2400;
        // Cut to whole milliseconds: floor of the deviation.
        QTest::newRow("first, r=0.1234567") << 0 << 0.1234567 << 1061;
        // Beyond the fourth attempt the base alone exceeds the cap, but an even digit can still bring it
        // below.
        QTest::newRow("fourth, r=0.6 (digit 6)") << 3 << 0.6 << 5000;   // 8000 - 2400 = 5600, capped
        QTest::newRow("fourth, r=0.88 (digit 8)") << 3 << 0.88 << 4480; // 8000 - 3520
        QTest::newRow("sixth, r=0.98 (digit 9)") << 5 << 0.98 << 5000;
        QTest::newRow("hundredth attempt") << 100 << 0.0 << 5000;
    }

    void delays() {
        QFETCH(int, attempt);
        QFETCH(double, r);
        QFETCH(int, expected);
        QCOMPARE(reconnectDelayMs(attempt, r), expected);
    }
};

QTEST_GUILESS_MAIN(ReconnectDelayTest)
#include "test_reconnect_delay.moc"
