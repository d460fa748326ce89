#include "rooms/relative_time.h"
#include "rooms/rooms_defaults.h"
#include "support/rooms_fixture.h"

#include <QTest>

using namespace tandry;
using namespace tandry::rooms;

class TestRelativeTime : public QObject {
    Q_OBJECT
private slots:
    void relative_data() {
        QTest::addColumn<qint64>("offset"); // ms from now
        QTest::addColumn<QString>("shown");
        QTest::newRow("now") << qint64(0) << "in <1m";
        QTest::newRow("29 s ahead") << qint64(29000) << "in <1m";
        QTest::newRow("29 s ago") << qint64(-29000) << "just now";
        QTest::newRow("90 s rounds up") << qint64(90000) << "in 2m";
        QTest::newRow("59 min") << qint64(-59 * 60000) << "59m ago";
        QTest::newRow("59.5 min is an hour") << qint64(59 * 60000 + 30000) << "in 1h";
        QTest::newRow("23 h 20") << qint64(-(23 * 3600000 + 20 * 60000)) << "23h ago";
        QTest::newRow("23 h 40 is a day") << qint64(23 * 3600000 + 40 * 60000) << "in 1d";
        QTest::newRow("ten days") << qint64(-10 * 86400000LL) << "10d ago";
    }
    void relative() {
        QFETCH(qint64, offset);
        QFETCH(QString, shown);
        const qint64 now = 1700000000000;
        QCOMPARE(relativeTime(now + offset, now), shown);
    }

    void neverAndNone() {
        QCOMPARE(relativeTime(kNever, 5), "—");
        QCOMPARE(relativeTime(0, 5), "—");
    }

    void auditAges() {
        const qint64 now = 1700000000000;
        QCOMPARE(auditAge(now - 59999, now), "just now");
        QCOMPARE(auditAge(now - 60000, now), "1m ago");
        QCOMPARE(auditAge(now - 3599999, now), "59m ago");
        QCOMPARE(auditAge(now - 7200000, now), "2h ago");
        QCOMPARE(auditAge(now - 86400000LL * 3 - 5, now), "3d ago");
        QCOMPARE(auditAge(now + 5000, now), "just now");
    }

    void statusLines() {
        const qint64 now = 1700000000000;
        QCOMPARE(
            watcherStatus(
                {{"enabled", true}, {"nextRunAt", double(now + 300000)}, {"lastError", QJsonValue::Null}},
                now),
            "next in 5m");
        QCOMPARE(
            watcherStatus(
                {{"enabled", false}, {"nextRunAt", double(kNever)}, {"lastRunAt", double(now - 7200000)}},
                now),
            "paused  ·  last 2h ago");
        QCOMPARE(watcherStatus(
                     {{"enabled", true}, {"lastError", "Agent no longer exists"}, {"lastRunAt", double(now)}},
                     now),
                 "⚠️ Agent no longer exists  ·  last in <1m");
    }

    void targetLabels() {
        RoomsFixture f;
        f.rooms.seedDefaultRooms();
        QCOMPARE(watcherTargetLabel(f.rooms, f.rooms.channels()[1].value("threadId").toString()), "#dev");
        QCOMPARE(watcherTargetLabel(f.rooms, f.agentNamed("Pi").value("threadId").toString()), "Pi (direct)");
        QCOMPARE(watcherTargetLabel(f.rooms, "thread_1"), "a thread");
    }
};

QTEST_GUILESS_MAIN(TestRelativeTime)
#include "test_relative_time.moc"
