/*
 * Checks the chat's time rules at their boundaries: when a separator shows, how labels, clock
 * times and ages read, and how far a drag reveals the times. Functions ending in _data supply the
 * rows that the test of the same name runs through one by one. Every time is built in one fixed
 * zone and "now" is passed in, so the results don't depend on the day of the run. The last test
 * puts a small list model under the chat rows and follows their separators through insertions and
 * a change of day.
 */
#include "session/chat_rows_model.h"
#include "session/chat_time.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace tandry::session;

namespace {

// Times are built and formatted in this same zone, so midnight falls at the same instant on both
// sides of a comparison.
const QTimeZone kZone("Europe/Berlin");

double at(int year, int month, int day, int hour, int minute) {
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute), kZone).toMSecsSinceEpoch());
}

// A message list reduced to what the chat rows read: creation times, newest first.
class TimesModel : public QAbstractListModel {
public:
    QList<double> times;
    int rowCount(const QModelIndex& = {}) const override { return int(times.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        // The role number must match the one roleNames() gives for "createdAt"; any other role
        // yields an invalid variant.
        return role == Qt::UserRole + 1 ? QVariant(times.at(index.row())) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "createdAt"}}; }
    void prepend(double time) {
        // Both bounds are inclusive, so 0 to 0 announces one row. The list may change only between
        // the begin and end calls.
        beginInsertRows({}, 0, 0);
        times.prepend(time);
        endInsertRows();
    }
    void appendOlder(double time) {
        // rowCount() is read before the append, so it is the index the new row will get.
        beginInsertRows({}, rowCount(), rowCount());
        times.append(time);
        endInsertRows();
    }
};

} // namespace

class ChatTimeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other tests. The expected labels hold English day and month names, so the
    // default locale is pinned rather than taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void separatorRule_data() {
        QTest::addColumn<double>("newer");
        QTest::addColumn<double>("older");
        QTest::addColumn<bool>("shown");
        QTest::newRow("59 minutes, same day") << at(2026, 3, 4, 10, 59) << at(2026, 3, 4, 10, 0) << false;
        // The limit is inclusive: exactly 60 minutes shows a separator, while the 59 minutes above
        // do not.
        QTest::newRow("60 minutes") << at(2026, 3, 4, 11, 0) << at(2026, 3, 4, 10, 0) << true;
        // A change of date is enough by itself, here with a gap of only one minute.
        QTest::newRow("a minute across midnight") << at(2026, 3, 5, 0, 0) << at(2026, 3, 4, 23, 59) << true;
        QTest::newRow("same minute") << at(2026, 3, 4, 10, 0) << at(2026, 3, 4, 10, 0) << false;
    }
    void separatorRule() {
        QFETCH(double, newer);
        QFETCH(double, older);
        QFETCH(bool, shown);
        QCOMPARE(shouldShowSeparator(newer, older, kZone), shown);
        QVERIFY(shouldShowSeparator(newer, std::nullopt, kZone)); // the oldest message always has one
    }

    void separatorLabels_data() {
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << at(2026, 3, 11, 9, 5) << "Today 09:05";
        QTest::newRow("yesterday, late") << at(2026, 3, 10, 23, 59) << "Yesterday 23:59";
        QTest::newRow("within the week") << at(2026, 3, 6, 8, 0) << "Friday 08:00";
        // Seven days before the test's Wednesday is a Wednesday again, so a weekday name would be
        // ambiguous and the date is used instead.
        QTest::newRow("over a week") << at(2026, 3, 4, 8, 0) << "Mar 4 08:00";
        // The year appears only when it differs from the current one.
        QTest::newRow("another year") << at(2025, 12, 30, 8, 0) << "Dec 30 2025 08:00";
        QTest::newRow("tomorrow is not a weekday") << at(2026, 3, 12, 8, 0) << "Mar 12 08:00";
    }
    void separatorLabels() {
        QFETCH(double, time);
        QFETCH(QString, label);
        const qint64 now = qint64(at(2026, 3, 11, 12, 0)); // a Wednesday
        QCOMPARE(formatSeparatorLabel(time, now, kZone), label);
    }

    void clockTime() {
        QCOMPARE(formatClockTime(at(2026, 3, 11, 7, 3), kZone), QString("07:03"));
        // Zero counts as no time and gives an empty text, not the clock time of the epoch.
        QCOMPARE(formatClockTime(0, kZone), QString());
        QCOMPARE(formatClockTime(std::numeric_limits<double>::quiet_NaN(), kZone), QString());
    }

    // The drag shifts to the left only, never past 72; the times' opacity follows the shift's size.
    void timeReveal_data() {
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("opacity");
        QTest::newRow("at rest") << 0.0 << 0.0 << 0.0;
        QTest::newRow("to the right") << 40.0 << 0.0 << 0.0;
        // Opacity is the shift's size over 48, capped at 1: 24 / 48 = 0.5, while a full shift of
        // 72 would give 1.5 and stays at 1.
        QTest::newRow("half way") << -24.0 << -24.0 << 0.5;
        QTest::newRow("fully visible at 48") << -48.0 << -48.0 << 1.0;
        QTest::newRow("beyond 72") << -200.0 << -72.0 << 1.0;
    }
    void timeReveal() {
        QFETCH(double, drag);
        QFETCH(double, shift);
        QFETCH(double, opacity);
        QCOMPARE(timeRevealShift(drag), shift);
        QCOMPARE(timeRevealOpacity(timeRevealShift(drag)), opacity);
    }

    // A creation time no clock can show (a server's garbage) gives empty labels, never a crash.
    void timesOutOfRange() {
        const qint64 now = qint64(at(2026, 3, 11, 12, 0));
        // 9.3e18 lies just above the largest qint64, about 9.22e18. Converting such a value, an
        // infinity or a NaN to an integer is undefined in C++, so it has to be caught beforehand.
        for (const double time : {1e300, -1e300, 9.3e18, double(std::numeric_limits<double>::infinity()),
                                  std::numeric_limits<double>::quiet_NaN()}) {
            QCOMPARE(formatClockTime(time, kZone), QString());
            QCOMPARE(formatSeparatorLabel(time, now, kZone), QString());
            QVERIFY(shouldShowSeparator(time, std::nullopt, kZone));
            // The result is ignored in this call and the next: they only have to return, with the
            // bad time on either side.
            shouldShowSeparator(time, at(2026, 3, 11, 11, 0), kZone);
            shouldShowSeparator(at(2026, 3, 11, 11, 0), time, kZone);
        }
        // A time in the future has a negative age and reads as "just now". For the other two
        // values only a non-empty text is required.
        QCOMPARE(sessionAgeText(1e300, now), QString("just now"));
        QVERIFY(!sessionAgeText(-1e300, now).isEmpty());
        QVERIFY(!sessionAgeText(std::numeric_limits<double>::quiet_NaN(), now).isEmpty());
    }

    void sessionAge_data() {
        QTest::addColumn<double>("ageMs");
        QTest::addColumn<QString>("text");
        // 59,000 ms is still short of the first full minute; at 60,000 the count starts, with a
        // singular unit.
        QTest::newRow("seconds") << 59000.0 << "just now";
        QTest::newRow("one minute") << 60000.0 << "1 minute ago";
        QTest::newRow("59 minutes") << 59 * 60000.0 << "59 minutes ago";
        QTest::newRow("an hour") << 60 * 60000.0 << "1 hour ago";
        QTest::newRow("a day") << 24 * 3600000.0 << "1 day ago";
        // Days are the largest unit here: 400 days are not turned into years.
        QTest::newRow("a year") << 400 * 24 * 3600000.0 << "400 days ago";
    }
    void sessionAge() {
        QFETCH(double, ageMs);
        QFETCH(QString, text);
        const qint64 now = 1'800'000'000'000;
        QCOMPARE(sessionAgeText(double(now) - ageMs, now), text);
    }

    // Rows carry the separator above each message; a newer or older message arriving refreshes the
    // neighbour whose separator it changes.
    void chatRows() {
        TimesModel source;
        source.times = {at(2026, 3, 11, 10, 30), at(2026, 3, 11, 10, 0), at(2026, 3, 10, 23, 0)};
        ChatRowsModel rows;
        rows.setSourceModel(&source);
        rows.setClock([] { return qint64(at(2026, 3, 11, 12, 0)); }, kZone);
        const auto separator = [&](int row) {
            return rows.data(rows.index(row, 0), ChatRowsModel::SeparatorRole).toString();
        };
        // 10:30 is only 30 minutes after 10:00, so row 0 has none. Row 1 is compared with 23:00
        // the day before, and row 2 is the oldest.
        QCOMPARE(separator(0), QString());
        QCOMPARE(separator(1), QString("Today 10:00"));
        QCOMPARE(separator(2), QString("Yesterday 23:00"));
        QCOMPARE(rows.data(rows.index(0, 0), ChatRowsModel::ClockTimeRole).toString(), QString("10:30"));
        QVERIFY(rows.roleNames().values().contains("separator"));

        // Created after the setup, so it records only the changes that the insertions below cause.
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        source.appendOlder(at(2026, 3, 10, 22, 30)); // 30 minutes older, same day: row 2 loses "oldest"
        QCOMPARE(separator(2), QString());
        QCOMPARE(separator(3), QString("Yesterday 22:30"));
        // Looks for row 2 among all the signals, since the model may announce other rows as well;
        // argument 0 is the top-left index of the changed range.
        QVERIFY(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant>& args) {
            return args.at(0).toModelIndex().row() == 2;
        }));

        // The gap is 75 minutes, so the new row 0 gets a separator. The 10:30 message moves to row
        // 1 and still has none.
        source.prepend(at(2026, 3, 11, 11, 45)); // over an hour after 10:30
        QCOMPARE(separator(0), QString("Today 11:45"));
        QCOMPARE(separator(1), QString());

        // Past midnight, "Today" becomes "Yesterday"; the rows are told once.
        qint64 now = qint64(at(2026, 3, 11, 23, 59));
        // The clock reads the variable by reference, so assigning to it below moves the time on
        // without setting a new clock.
        rows.setClock([&now] { return now; }, kZone);
        // Drops whatever was recorded so far, including anything setClock() may have sent, so the
        // counts below belong to the refresh alone.
        changed.clear();
        QVERIFY(!rows.refreshLabelsIfDayTurned());
        QVERIFY(changed.isEmpty());
        now = qint64(at(2026, 3, 12, 0, 1));
        QVERIFY(rows.refreshLabelsIfDayTurned());
        // One signal serves the whole list instead of one for each row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(separator(0), QString("Yesterday 11:45"));
        // The refresh above took note of the new day, so a second call within it has nothing to
        // do.
        QVERIFY(!rows.refreshLabelsIfDayTurned());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ChatTimeTest)
#include "test_chat_time.moc"
