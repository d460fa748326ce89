/*
 * Checks when a stored schedule runs next, which cron expressions are accepted, and how schedules,
 * times and ordinals are shown. Most tests are table driven: Qt Test calls each function once per
 * row of the function with the same name plus "_data", and QFETCH reads that row's columns. Start
 * times are fixed and the time zone is passed in, so the results depend on neither the clock nor
 * the zone of the machine.
 */
#include "rooms/schedule.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

using namespace tandry::rooms;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// The parsed text has no offset and so comes back as local time. Setting the zone keeps the digits
// and changes only their meaning: "10:00" becomes 10:00 UTC and is not converted.
qint64 utc(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    at.setTimeZone(QTimeZone::utc());
    return at.toMSecsSinceEpoch();
}

// Only the date and time digits of the parsed value are used, read as Berlin wall time: 09:00 is
// 08:00 UTC in winter and 07:00 UTC in summer.
qint64 berlin(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return QDateTime(at.date(), at.time(), kBerlin).toMSecsSinceEpoch();
}

// Days count from 0 for Sunday, so 1 is Monday and 5 is Friday.
QJsonObject weekly(QJsonArray days, const QString& time) {
    return {{"kind", "weekly"}, {"days", days}, {"time", time}};
}
QJsonObject cron(const QString& expr) {
    return {{"kind", "cron"}, {"expr", expr}};
}

} // namespace

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the other tests if it fails, so a machine without this
    // zone's data gives one clear failure instead of many wrong times.
    void initTestCase() { QVERIFY(kBerlin.isValid()); }

    void nextRuns_data() {
        QTest::addColumn<QJsonObject>("schedule");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("expected"); // -1 for no next run
        const qint64 f = utc("2026-01-01T10:00:00.000");
        // JSON numbers are doubles, which hold millisecond times of this size exactly, so f + 5
        // comes back unchanged.
        QTest::newRow("once ahead") << QJsonObject{{"kind", "once"}, {"at", double(f + 5)}} << f << f + 5;
        QTest::newRow("once now is past")
            << QJsonObject{{"kind", "once"}, {"at", double(f)}} << f << qint64(-1);
        QTest::newRow("interval below 30 s")
            << QJsonObject{{"kind", "interval"}, {"seconds", 10}} << f << f + 30000;
        // The fraction is cut before the change to milliseconds: 5400.9 s gives 5400000 ms, not
        // 5400900.
        QTest::newRow("interval in whole seconds")
            << QJsonObject{{"kind", "interval"}, {"seconds", 5400.9}} << f << f + 5400000;

        // Weekly and monthly run in local time (Berlin here), across clock changes.
        QTest::newRow("weekly: the same minute is not later")
            << weekly({1}, "09:00") << berlin("2026-03-02T09:00") << berlin("2026-03-09T09:00");
        QTest::newRow("weekly: a minute before")
            << weekly({1}, "09:00") << berlin("2026-03-02T08:59") << berlin("2026-03-02T09:00");
        // Clocks change on Sunday 29 March, so Monday 09:00 is 07:00 UTC; a week of fixed length
        // added to the last run would give 08:00 UTC.
        QTest::newRow("weekly: keeps 9 local across spring forward")
            << weekly({1}, "09:00") << berlin("2026-03-27T12:00") << utc("2026-03-30T07:00");
        // On 29 March clocks jump from 02:00 to 03:00, so 02:30 does not exist. The run moves to
        // 03:30 summer time, which is 01:30 UTC.
        QTest::newRow("weekly: a skipped time moves forward by the gap")
            << weekly({0}, "02:30") << berlin("2026-03-28T12:00") << utc("2026-03-29T01:30");
        // On 25 October 02:30 comes twice, at 00:30 and 01:30 UTC. The run takes the first.
        QTest::newRow("weekly: a repeated time is its first occurrence")
            << weekly({0}, "02:30") << berlin("2026-10-24T12:00") << utc("2026-10-25T00:30");
        QTest::newRow("weekly: one-digit hour")
            << weekly({5, 2}, "7:05") << berlin("2026-01-01T08:00") << berlin("2026-01-02T07:05");
        QTest::newRow("weekly: hour 24") << weekly({1}, "24:00") << f << qint64(-1);
        QTest::newRow("weekly: one-digit minute") << weekly({1}, "9:5") << f << qint64(-1);
        QTest::newRow("weekly: no days") << weekly({}, "09:00") << f << qint64(-1);

        // April has 30 days, so the search goes on to 31 May and does not fall back to 30 April.
        QTest::newRow("monthly: day 31 skips short months")
            << QJsonObject{{"kind", "monthly"}, {"time", "09:00"}, {"monthDays", QJsonArray{31}}}
            << berlin("2026-04-01T00:00") << berlin("2026-05-31T09:00");
        QTest::newRow("monthly: last day of a leap February")
            << QJsonObject{{"kind", "monthly"}, {"time", "09:00"}, {"monthDays", QJsonArray{-1}}}
            << berlin("2028-02-01T00:00") << berlin("2028-02-29T09:00");
        QTest::newRow("monthly: last Friday")
            << QJsonObject{{"kind", "monthly"},
                           {"time", "18:30"},
                           {"nthWeekdays", QJsonArray{QJsonObject{{"nth", -1}, {"weekday", 5}}}}}
            << berlin("2026-01-01T00:00") << berlin("2026-01-30T18:30");
        // On 21 January the 20th has passed and returns on 20 February, but the first Monday is 2
        // February, so that date wins.
        QTest::newRow("monthly: first Monday, earliest of both lists")
            << QJsonObject{{"kind", "monthly"},
                           {"time", "08:00"},
                           {"monthDays", QJsonArray{20}},
                           {"nthWeekdays", QJsonArray{QJsonObject{{"nth", 1}, {"weekday", 1}}}}}
            << berlin("2026-01-21T00:00") << berlin("2026-02-02T08:00");
        QTest::newRow("monthly: nothing chosen")
            << QJsonObject{{"kind", "monthly"}, {"time", "08:00"}, {"monthDays", QJsonArray{}}} << f
            << qint64(-1);

        // Cron runs in UTC.
        QTest::newRow("cron: next whole minute")
            << cron("* * * * *") << utc("2026-01-01T00:00:00.000") << utc("2026-01-01T00:01");
        // The start is a Friday. Its last match, 17:45, is over, hour 17 is the last allowed and
        // the weekend is excluded, which leaves Monday 09:00.
        QTest::newRow("cron: working hours, over the weekend")
            << cron("*/15 9-17 * * 1-5") << utc("2026-01-02T17:50") << utc("2026-01-05T09:00");
        QTest::newRow("cron: working hours, next quarter")
            << cron("*/15 9-17 * * 1-5") << utc("2026-01-05T09:07:30") << utc("2026-01-05T09:15");
        // With both day fields restricted, either one is enough: Tuesday the 13th comes before
        // Friday the 16th.
        QTest::newRow("cron: the 13th or a Friday, whichever first")
            << cron("0 0 13 * 5") << utc("2026-01-10T00:00") << utc("2026-01-13T00:00");
        QTest::newRow("cron: a Friday before the 13th")
            << cron("0 0 13 * 5") << utc("2026-01-01T00:00") << utc("2026-01-02T00:00");
        // Minute 5 is the only match, so from 10:06 the next run is 11:05; a step running to the
        // end of the hour would give 10:15.
        QTest::newRow("cron: a step after a number covers that number only")
            << cron("5/10 * * * *") << utc("2026-01-01T10:06") << utc("2026-01-01T11:05");
        QTest::newRow("cron: day of month alone")
            << cron("0 12 1 * *") << utc("2026-01-15T00:00") << utc("2026-02-01T12:00");
        // 1-9/4 means hours 1, 5 and 9. The start is exactly 05:00, and a run must be strictly
        // later, so 09:00 is next.
        QTest::newRow("cron: lists and ranges with steps")
            << cron("0 1-9/4,23 * * *") << utc("2026-01-01T05:00") << utc("2026-01-01T09:00");
        // The expression has valid fields but no matching date, so the search has to end by itself
        // and report no run.
        QTest::newRow("cron: February 30th never comes") << cron("0 0 30 2 *") << f << qint64(-1);
        QTest::newRow("cron: a leap day within the year")
            << cron("0 0 29 2 *") << utc("2027-06-01T00:00") << utc("2028-02-29T00:00");
        QTest::newRow("cron: weekday 7 is invalid") << cron("0 9 * * 7") << f << qint64(-1);
        QTest::newRow("unknown kind") << QJsonObject{{"kind", "hourly"}} << f << qint64(-1);
        // A stored or synced watcher can hold any number; none may overflow the clock.
        QTest::newRow("once: beyond any date")
            << QJsonObject{{"kind", "once"}, {"at", 1e300}} << f << qint64(-1);
        QTest::newRow("interval: beyond any date")
            << QJsonObject{{"kind", "interval"}, {"seconds", 1e300}} << f << qint64(-1);
        // A negative interval is raised to the 30 s minimum, while a huge positive one has no next
        // run.
        QTest::newRow("interval: negative runs at the floor")
            << QJsonObject{{"kind", "interval"}, {"seconds", -1e300}} << f << f + 30000;
    }
    void nextRuns() {
        QFETCH(QJsonObject, schedule);
        QFETCH(qint64, from);
        QFETCH(qint64, expected);
        const auto next = nextRunFor(schedule, from, kBerlin);
        // A missing result becomes -1, which no row expects as a real time.
        QCOMPARE(next.value_or(-1), expected);
    }

    void cronSyntax_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("parses");
        // Fields may be separated by any mix of spaces and tabs, and blanks at either end are
        // ignored.
        QTest::newRow("five fields, loose blanks") << " 0  9\t* * 1-5 " << true;
        QTest::newRow("four fields") << "* * * *" << false;
        QTest::newRow("six fields") << "* * * * * *" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("minute 60") << "60 * * * *" << false;
        QTest::newRow("backwards range") << "5-1 * * * *" << false;
        QTest::newRow("step zero") << "*/0 * * * *" << false;
        QTest::newRow("two steps") << "*/2/3 * * * *" << false;
        QTest::newRow("empty list item") << "1,,2 * * * *" << false;
        QTest::newRow("negative") << "-1 * * * *" << false;
        QTest::newRow("word") << "a * * * *" << false;
        QTest::newRow("month 0") << "0 0 1 0 *" << false;
        QTest::newRow("day of month 0") << "0 0 0 1 *" << false;
        QTest::newRow("huge number") << "99999999999 * * * *" << false;
    }
    void cronSyntax() {
        QFETCH(QString, expr);
        QFETCH(bool, parses);
        QCOMPARE(parseCron(expr).has_value(), parses);
        // Both checks must give the same answer for every row.
        QCOMPARE(isValidCron(expr, utc("2026-01-01T00:00")), parses);
    }

    void cronStarOnlyWhenExactlyStar() {
        // "*/1" is not "*": with a restricted day of month, either day field may match.
        const qint64 from = utc("2026-01-10T00:00"); // Saturday
        // The weekday field is exactly "*", so only the 13th counts.
        QCOMPARE(nextCronTime("0 0 13 * *", from).value_or(-1), utc("2026-01-13T00:00"));
        QCOMPARE(nextCronTime("0 0 13 * */1", from).value_or(-1), utc("2026-01-11T00:00"));
    }

    void labels_data() {
        QTest::addColumn<QJsonObject>("schedule");
        QTest::addColumn<QString>("label");
        QTest::newRow("once") << QJsonObject{{"kind", "once"}, {"at", double(berlin("2026-01-01T13:05"))}}
                              << "once · 1:05 PM";
        QTest::newRow("cron") << cron("0 9 * * 1-5") << "cron 0 9 * * 1-5";
        QTest::newRow("hours") << QJsonObject{{"kind", "interval"}, {"seconds", 7200}} << "every 2h";
        // The largest unit that divides evenly is shown: 5400 s is not a whole number of hours, so
        // it reads 90m, while 7200 s reads 2h.
        QTest::newRow("minutes") << QJsonObject{{"kind", "interval"}, {"seconds", 5400}} << "every 90m";
        QTest::newRow("seconds") << QJsonObject{{"kind", "interval"}, {"seconds", 45}} << "every 45s";
        QTest::newRow("below the floor shows the floor")
            << QJsonObject{{"kind", "interval"}, {"seconds", 10}} << "every 30s";
        // The label sorts the days and puts Sunday last, although Sunday is 0 in the data.
        QTest::newRow("weekly, Monday first") << weekly({0, 3, 1}, "09:00") << "Mon, Wed, Sun · 9:00 AM";
        // Unlike weekly days, month days keep their stored order, with -1 shown as "last day"; the
        // weekday entries follow them.
        QTest::newRow("monthly") << QJsonObject{{"kind", "monthly"},
                                                {"time", "18:30"},
                                                {"monthDays", QJsonArray{1, -1, 22}},
                                                {"nthWeekdays",
                                                 QJsonArray{QJsonObject{{"nth", 2}, {"weekday", 2}},
                                                            QJsonObject{{"nth", -1}, {"weekday", 5}}}}}
                                 << "1st, last day, 22nd, 2nd Tue, last Fri · 6:30 PM";
    }
    void labels() {
        QFETCH(QJsonObject, schedule);
        QFETCH(QString, label);
        QCOMPARE(scheduleLabel(schedule, kBerlin), label);
    }

    void times12_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight") << "00:00"
                                  << "12:00 AM";
        QTest::newRow("noon") << "12:05"
                              << "12:05 PM";
        QTest::newRow("morning") << "9:07"
                                 << "9:07 AM";
        QTest::newRow("late") << "23:59"
                              << "11:59 PM";
        // Text that is not a valid time is returned unchanged.
        QTest::newRow("out of range") << "24:00"
                                      << "24:00";
        QTest::newRow("unreadable") << "noon"
                                    << "noon";
    }
    void times12() {
        QFETCH(QString, time);
        QFETCH(QString, shown);
        QCOMPARE(formatTime12(time), shown);
    }

    void ordinals() {
        // 11, 12 and 13 take "th", also after a hundred as in 111, while 21 and 101 follow their
        // last digit.
        const QList<int> numbers{1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 101, 111, 112};
        const QStringList shown{"1st",  "2nd",  "3rd",  "4th",   "11th",  "12th", "13th",
                                "21st", "22nd", "23rd", "101st", "111th", "112th"};
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(ordinal(numbers[i]), shown[i]);
        QCOMPARE(nthLabel(-1), "last");
        QCOMPARE(nthLabel(3), "3rd");
        // Sunday comes first so that the list index equals the weekday number used in schedules.
        QCOMPARE(dayLabels().first(), "Sun");
    }

    void replyHashes() {
        // Exact results are compared, so any change to the hash shows here; empty text also has a
        // hash that is not empty.
        QCOMPARE(replyHash(""), "45h");
        QCOMPARE(replyHash("abc"), "3772q3");
        QCOMPARE(replyHash(QString("Build green ✅ ").repeated(20)), "i279j1"); // wraps around 32 bits
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "test_schedule.moc"
