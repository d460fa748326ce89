/*
 * Works out the next run of a schedule strictly after a given instant, and words schedules for
 * display. nextRunFor() picks the calculation by the schedule's "kind". Weekly and monthly
 * schedules walk over calendar dates and turn each into an instant through localInstant(), which
 * settles clock changes. Cron expressions become bit masks that are matched in UTC by integer
 * arithmetic alone. Instants are milliseconds since 1970 UTC, and a schedule that cannot be read
 * or has no coming run gives nullopt.
 */
#include "rooms/schedule.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tandry::rooms {

namespace {

constexpr qint64 kMinute = 60000;
constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 86400000;
// Later than any clock reading a watcher can meet (the year 275760), so far from overflowing a qint64.
constexpr double kLatestInstant = 8.64e15;

struct HourMinute {
    int hour = 0;
    int minute = 0;
};

// Takes one or two hour digits but exactly two minute digits: "7:05" and "07:05" are equal, while
// "7:5" and "24:00" give nullopt.
std::optional<HourMinute> readTime(const QString& time) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return HourMinute{hour, minute};
}

QDate localDate(qint64 ms, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(ms, zone).date();
}

int offsetAt(qint64 ms, const QTimeZone& zone) {
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
}

// The instant a wall-clock time names in `zone`. A time skipped by a clock change moves forward by the
// change (02:30 becomes 03:30); a time that occurs twice is its first occurrence.
qint64 localInstant(const QDate& date, HourMinute at, const QTimeZone& zone) {
    // The wall time is first read as if it were UTC, and the real instant is that minus the zone's
    // offset. Which offset applies depends on the instant still being sought, so the offsets one
    // day earlier and one day later are both tried; around a clock change they differ.
    const qint64 wall = QDateTime(date, QTime(at.hour, at.minute), QTimeZone::utc()).toMSecsSinceEpoch();
    const int before = offsetAt(wall - kDay, zone);
    const int after = offsetAt(wall + kDay, zone);
    std::optional<qint64> best;
    for (int offset : {before, after}) {
        const qint64 candidate = wall - qint64(offset) * 1000;
        // A candidate counts only if the zone really has that offset at that instant. A repeated
        // time passes with both offsets, and the smaller instant wins.
        if (offsetAt(candidate, zone) == offset && (!best || candidate < *best))
            best = candidate;
    }
    // Neither offset fits a skipped time. With a change from UTC-5 to UTC-4 at 02:00, 02:30 gives
    // the candidates 07:30 and 06:30 UTC, both refused; the earlier offset then yields 07:30 UTC,
    // which the clock shows as 03:30.
    return best ? *best : wall - qint64(before) * 1000;
}

// Qt counts Monday as 1 to Sunday as 7, so only Sunday changes, to the 0 that schedules and
// dayLabels() use.
int weekdayOf(const QDate& date) {
    return date.dayOfWeek() % 7; // Sunday 0
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
struct Civil {
    int year, month, day, weekday;
};
// Counts from 1 March of year 0, so a leap day ends its year and needs no special case, in eras of
// 400 years or 146097 days. Day 0 gives era 4, year 369 of the era and day 306 of that year, which
// is 1 January; January and February belong to the next civil year, hence 1600 + 369 + 1 = 1970.
Civil civilFromDays(qint64 days) {
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    // The remainder may be negative for days before 1970, and adding 11 keeps it positive: day 0
    // gives 4 (Thursday), day -1 gives 10 % 7 = 3 (Wednesday).
    const int weekday = int(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return {year, month, day, weekday};
}

// Rounds down where C++ division rounds toward zero, so instants before 1970 land in the right
// minute, hour or day: floorDiv(-1, 60000) is -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Digits only, so signs and blanks are refused, and at most nine of them, so toInt() cannot
// overflow. A number out of range is still written to `out`; callers must look at the result
// first.
bool parseNumber(const QString& text, int low, int high, int& out) {
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    out = text.toInt();
    return out >= low && out <= high;
}

// Sets one bit for each value the field covers, with the union taken over comma-separated items:
// "1-10/3" sets 1, 4, 7 and 10. An empty item, as in "1,,2", fails the whole field. The highest
// value asked for is 59, so 64 bits are enough.
std::optional<quint64> parseField(const QString& field, int low, int high) {
    quint64 bits = 0;
    for (const QString& item : field.split(u',')) {
        const QStringList stepParts = item.split(u'/');
        if (stepParts.size() > 2)
            return std::nullopt;
        int step = 1;
        // A step of 0 must be refused, or the loop below would not end. A large step is harmless,
        // since nine digits added to a field value still fit an int.
        if (stepParts.size() == 2 && !parseNumber(stepParts[1], 1, 1 << 30, step))
            return std::nullopt;
        const QString base = stepParts[0];
        int from = 0, to = 0;
        if (base == u"*") {
            from = low;
            to = high;
        } else if (base.contains(u'-')) {
            const QStringList ends = base.split(u'-');
            if (ends.size() != 2 || !parseNumber(ends[0], low, high, from) ||
                !parseNumber(ends[1], low, high, to) || from > to)
                return std::nullopt;
        } else {
            if (!parseNumber(base, low, high, from))
                return std::nullopt;
            to = from; // a single number with a step still covers that number alone
        }
        for (int value = from; value <= to; value += step)
            bits |= quint64(1) << value;
    }
    return bits;
}

bool has(quint64 bits, int value) {
    return (bits >> value) & 1;
}

} // namespace

std::optional<CronSpec> parseCron(const QString& expr) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = expr.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (fields.size() != 5)
        return std::nullopt;
    const auto minutes = parseField(fields[0], 0, 59);
    const auto hours = parseField(fields[1], 0, 23);
    const auto monthDays = parseField(fields[2], 1, 31);
    const auto months = parseField(fields[3], 1, 12);
    const auto weekDays = parseField(fields[4], 0, 6);
    if (!minutes || !hours || !monthDays || !months || !weekDays)
        return std::nullopt;
    CronSpec spec;
    spec.minutes = *minutes;
    // The ranges passed to parseField() keep these casts lossless: hours end at bit 23, month days
    // at 31, months at 12 and weekdays at 6.
    spec.hours = quint32(*hours);
    spec.monthDays = quint32(*monthDays);
    spec.months = quint16(*months);
    spec.weekDays = quint8(*weekDays);
    spec.anyMonthDay = fields[2] == u"*";
    spec.anyWeekDay = fields[4] == u"*";
    return spec;
}

std::optional<qint64> nextCronTime(const QString& expr, qint64 from) {
    const auto spec = parseCron(expr);
    if (!spec)
        return std::nullopt;
    // Bounds the search, so an expression that never matches, such as "0 0 30 2 *" for 30
    // February, ends with nullopt.
    const qint64 end = from + 366 * kDay;
    // Starts at the next whole minute, so a run is never returned twice when its own time is
    // passed as `from`: 60000 and 90000 both lead to 120000.
    qint64 t = floorDiv(from, kMinute) * kMinute + kMinute;
    while (t <= end) {
        const qint64 dayStart = floorDiv(t, kDay) * kDay;
        const Civil civil = civilFromDays(dayStart / kDay);
        const bool inMonthDays = has(spec->monthDays, civil.day);
        const bool inWeekDays = has(spec->weekDays, civil.weekday);
        // When both day fields are restricted, either one is enough: "0 0 13 * 5" runs on each
        // 13th and on each Friday. Otherwise both must match, which the "*" side always does.
        const bool dayMatches = (!spec->anyMonthDay && !spec->anyWeekDay) ? (inMonthDays || inWeekDays)
                                                                          : (inMonthDays && inWeekDays);
        if (!has(spec->months, civil.month) || !dayMatches) {
            // Skips to the next midnight, so a month or day that does not match costs one step
            // instead of 1440. The hour skip below works alike, and both land on a boundary so no
            // earlier minute is missed.
            t = dayStart + kDay;
            continue;
        }
        const qint64 hourStart = floorDiv(t, kHour) * kHour;
        if (!has(spec->hours, int((t - dayStart) / kHour))) {
            t = hourStart + kHour;
            continue;
        }
        if (has(spec->minutes, int((t - hourStart) / kMinute)))
            return t;
        t += kMinute;
    }
    return std::nullopt;
}

// Stricter than parseCron(): an expression that parses but has no run within nextCronTime()'s
// window is not valid.
bool isValidCron(const QString& expr, qint64 now) {
    return nextCronTime(expr, now).has_value();
}

std::optional<qint64> nextWeeklyTime(const QJsonArray& days, const QString& time, qint64 from,
                                     const QTimeZone& zone) {
    const auto at = readTime(time);
    if (!at || days.isEmpty())
        return std::nullopt;
    const QDate today = localDate(from, zone);
    // Eight days, today included: on a Monday at 10:00, a schedule for Mondays at 09:00 has passed
    // for today and is found at offset 7.
    for (int offset = 0; offset <= 7; ++offset) {
        const QDate date = today.addDays(offset);
        const qint64 candidate = localInstant(date, *at, zone);
        if (candidate > from && days.contains(weekdayOf(date)))
            return candidate;
    }
    return std::nullopt;
}

std::optional<qint64> nextMonthlyTime(const QJsonObject& schedule, qint64 from, const QTimeZone& zone) {
    const auto at = readTime(schedule.value("time").toString());
    const QJsonArray monthDays = schedule.value("monthDays").toArray();
    const QJsonArray nthWeekdays = schedule.value("nthWeekdays").toArray();
    if (!at || (monthDays.isEmpty() && nthWeekdays.isEmpty()))
        return std::nullopt;
    const QDate today = localDate(from, zone);
    std::optional<qint64> best;
    auto consider = [&](const QDate& date) {
        if (!date.isValid())
            return;
        const qint64 candidate = localInstant(date, *at, zone);
        if (candidate > from && (!best || candidate < *best))
            best = candidate;
    };
    // Collects candidates from this month and the next three and keeps the earliest, since the
    // entries may come in any order. Later months are needed for days some months lack: after 31
    // January the next 31st is in March.
    for (int step = 0; step < 4; ++step) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(step);
        const int length = first.daysInMonth();
        for (const QJsonValue& value : monthDays) {
            // A day the month does not have is left out, not moved to the month's end; -1 asks for
            // the last day. A value that is not a number reads as 0 and matches neither case.
            const int day = value.toInt();
            if (day == -1)
                consider(first.addDays(length - 1));
            else if (day >= 1 && day <= length)
                consider(first.addDays(day - 1));
        }
        for (const QJsonValue& value : nthWeekdays) {
            const int nth = value.toObject().value("nth").toInt();
            const int weekday = value.toObject().value("weekday").toInt(-1);
            if (weekday < 0 || weekday > 6)
                continue;
            if (nth == -1) {
                const QDate last = first.addDays(length - 1);
                // Steps back from the last day to the wanted weekday: if the month ends on a
                // Wednesday (3), the last Friday (5) is (3 - 5 + 7) % 7 = 5 days earlier.
                consider(last.addDays(-((weekdayOf(last) - weekday + 7) % 7)));
            } else if (nth >= 1 && nth <= 4) {
                // In a month starting on a Wednesday (3), the second Monday (1) is 1 + 5 + 7 = 13.
                // A fourth weekday falls on the 28th at the latest, so every month has one.
                const int day = 1 + (weekday - weekdayOf(first) + 7) % 7 + 7 * (nth - 1);
                if (day <= length)
                    consider(first.addDays(day - 1));
            }
        }
    }
    return best;
}

std::optional<qint64> nextRunFor(const QJsonObject& schedule, qint64 from, const QTimeZone& zone) {
    const QString kind = schedule.value("kind").toString();
    if (kind == u"once") {
        const double at = schedule.value("at").toDouble();
        // A one-time schedule has no next run once its instant is reached. The upper bound is
        // checked before the cast, because converting a double too large for qint64 is undefined.
        if (!(at > double(from)) || at >= kLatestInstant)
            return std::nullopt;
        return qint64(at);
    }
    if (kind == u"interval") {
        // Missing or small values become 30 seconds. The limit is tested in doubles, before the
        // integer sum could overflow; a fraction of a second is then dropped.
        const double seconds = std::max(30.0, schedule.value("seconds").toDouble());
        if (double(from) + 1000 * seconds >= kLatestInstant)
            return std::nullopt;
        return from + 1000 * qint64(seconds);
    }
    if (kind == u"weekly")
        return nextWeeklyTime(schedule.value("days").toArray(), schedule.value("time").toString(), from,
                              zone);
    if (kind == u"monthly")
        return nextMonthlyTime(schedule, from, zone);
    if (kind == u"cron")
        return nextCronTime(schedule.value("expr").toString(), from);
    return std::nullopt;
}

const QStringList& dayLabels() {
    static const QStringList labels{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return labels;
}

// "00:05" becomes "12:05 AM" and "15:30" becomes "3:30 PM"; text that is not a time comes back
// unchanged.
QString formatTime12(const QString& time) {
    const auto at = readTime(time);
    if (!at)
        return time;
    const int hour = at->hour % 12 == 0 ? 12 : at->hour % 12;
    return QString::number(hour) + u':' + QString::number(at->minute).rightJustified(2, u'0') +
           (at->hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString ordinal(int n) {
    // The last two digits are looked at first because 11 to 13 take "th": 112 gives "112th", but
    // 22 gives "22nd".
    const int lastTwo = std::abs(n) % 100;
    const int last = std::abs(n) % 10;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return QString::number(n) + QString::fromLatin1(suffix);
}

QString nthLabel(int nth) {
    return nth == -1 ? QStringLiteral("last") : ordinal(nth);
}

QString scheduleLabel(const QJsonObject& schedule, const QTimeZone& zone) {
    const QString kind = schedule.value("kind").toString();
    if (kind == u"once") {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(schedule.value("at").toDouble()), zone);
        return QStringLiteral("once · ") + formatTime12(at.time().toString(QStringLiteral("HH:mm")));
    }
    if (kind == u"cron")
        return QStringLiteral("cron ") + schedule.value("expr").toString();
    if (kind == u"interval") {
        // The label names the interval the watcher really runs at (never below 30 seconds).
        const qint64 seconds = qint64(std::clamp(schedule.value("seconds").toDouble(), 30.0, kLatestInstant));
        // The largest unit that divides evenly is used: 7200 gives "every 2h", 5400 "every 90m"
        // and 45 "every 45s".
        if (seconds % 3600 == 0)
            return "every " + QString::number(seconds / 3600) + "h";
        if (seconds % 60 == 0)
            return "every " + QString::number(seconds / 60) + "m";
        return "every " + QString::number(seconds) + "s";
    }
    const QString time = formatTime12(schedule.value("time").toString());
    QStringList parts;
    if (kind == u"weekly") {
        QList<int> days;
        // The default of -1 drops entries that are not numbers, which would otherwise read as 0
        // and show as Sunday.
        for (const QJsonValue& value : schedule.value("days").toArray())
            if (value.toInt(-1) >= 0 && value.toInt() <= 6)
                days.append(value.toInt());
        // Orders from Monday to Sunday, as (0 + 6) % 7 puts Sunday last: 0, 3, 1 is shown as "Mon,
        // Wed, Sun".
        std::stable_sort(days.begin(), days.end(), [](int a, int b) { return (a + 6) % 7 < (b + 6) % 7; });
        for (int day : days)
            parts.append(dayLabels().at(day));
    } else if (kind == u"monthly") {
        for (const QJsonValue& value : schedule.value("monthDays").toArray())
            parts.append(value.toInt() == -1 ? QStringLiteral("last day") : ordinal(value.toInt()));
        for (const QJsonValue& value : schedule.value("nthWeekdays").toArray()) {
            const int weekday = value.toObject().value("weekday").toInt(-1);
            if (weekday >= 0 && weekday <= 6)
                parts.append(nthLabel(value.toObject().value("nth").toInt()) + u' ' +
                             dayLabels().at(weekday));
        }
    } else {
        return {};
    }
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" · ") + time;
}

QString replyHash(const QString& reply) {
    // The product is taken unsigned, where overflow wraps by definition, and the result is printed
    // unsigned so it has no minus sign. An empty reply gives 5381, or "45h".
    qint32 hash = 5381;
    for (QChar unit : reply)
        hash = qint32(quint32(hash) * 33u + unit.unicode());
    return QString::number(quint32(hash), 36);
}

} // namespace tandry::rooms
