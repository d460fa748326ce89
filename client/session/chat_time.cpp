/*
 * Turns message times, given as milliseconds since 1970, into the chat's labels, and a sideways
 * drag into a shift and an opacity. A time passes a range check before it becomes a QDateTime, and
 * one that fails it gives an empty label. The separator label is put together around the clock
 * text, and both read the default QLocale on each call. Apart from one compiled expression,
 * nothing is kept between calls.
 */
#include "session/chat_time.h"

#include "text/translations.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tandry::session {

namespace {

constexpr double kWeekMs = 7.0 * 24 * 3600 * 1000;

// The farthest time a date can show (as in JavaScript dates, 100,000,000 days either side of 1970).
constexpr double kMaxTimeMs = 8.64e15;

// Invalid for a time outside what a clock can show, so that a server's garbage never reaches the cast.
QDateTime localTime(double time, const QTimeZone& zone) {
    // NaN needs the finite test: it compares false with the limit and would pass the second one.
    if (!std::isfinite(time) || std::abs(time) > kMaxTimeMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(time), zone);
}

// Asked for by every row the chat makes: the expression is compiled once.
QString clockFormat(const QLocale& locale) {
    // Takes the character before the seconds along with them: "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[:.]ss"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return format;
}

} // namespace

QString formatClockTime(double time, const QTimeZone& zone) {
    // Zero and negative times count as no time here, although localTime() accepts them.
    if (!std::isfinite(time) || time <= 0)
        return {};
    const QDateTime at = localTime(time, zone);
    if (!at.isValid())
        return {};
    const QLocale locale;
    return locale.toString(at.time(), clockFormat(locale));
}

QString formatSeparatorLabel(double time, qint64 now, const QTimeZone& zone) {
    const QDateTime at = localTime(time, zone);
    const QDateTime current = QDateTime::fromMSecsSinceEpoch(now, zone);
    if (!at.isValid())
        return {};
    const QString clock = formatClockTime(time, zone);
    const QLocale locale;
    if (at.date() == current.date())
        return t(QStringLiteral("time.today")) + u' ' + clock;
    if (at.date() == current.date().addDays(-1))
        return t(QStringLiteral("time.yesterday")) + u' ' + clock;
    // Measured in milliseconds, not calendar days: on a Monday at 10:00, last Monday's 10:30 still
    // reads "Monday 10:30", while its 09:30 gets the month form. So does a time on a future day.
    if (time <= double(now) && double(now) - time < kWeekMs)
        return locale.dayName(at.date().dayOfWeek(), QLocale::LongFormat) + u' ' + clock;
    QString day =
        locale.monthName(at.date().month(), QLocale::ShortFormat) + u' ' + QString::number(at.date().day());
    if (at.date().year() != current.date().year())
        day += u' ' + QString::number(at.date().year());
    return day + u' ' + clock;
}

bool shouldShowSeparator(double time, std::optional<double> olderTime, const QTimeZone& zone, double gap) {
    if (!olderTime)
        return true;
    if (time - *olderTime >= gap)
        return true;
    // 23:55 and 00:05 are ten minutes apart, yet get a separator. Two times that localTime()
    // rejects both have a null date and count as the same day.
    return localTime(time, zone).date() != localTime(*olderTime, zone).date();
}

double timeRevealShift(double horizontalMovement) {
    if (!std::isfinite(horizontalMovement))
        return 0;
    // -100 gives -72, -30 stays as it is and 15 gives 0.
    return std::min(0.0, std::max(-kTimeRevealDistance, horizontalMovement));
}

double timeRevealOpacity(double shift) {
    if (!std::isfinite(shift))
        return 0;
    // A shift of -24 gives 24 / 48 = 0.5.
    return std::min(1.0, std::abs(shift) / kTimeRevealFadeDistance);
}

QString sessionAgeText(double createdAt, qint64 now) {
    // A creation time later than `now` clamps to age 0 and reads as just now.
    const double age = std::clamp(double(now) - createdAt, 0.0, kMaxTimeMs);
    const qint64 minutes = std::isfinite(age) ? qint64(age / 60000) : 0;
    if (minutes < 1)
        return t(QStringLiteral("time.justNow"));
    if (minutes < 60)
        return t(QStringLiteral("time.minutesAgo"), {{QStringLiteral("count"), minutes}});
    // Units round down: 119 minutes read as 1 hour, 47 hours as 1 day.
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return t(QStringLiteral("time.hoursAgo"), {{QStringLiteral("count"), hours}});
    return t(QStringLiteral("sessionHistory.daysAgo"), {{QStringLiteral("count"), hours / 24}});
}

} // namespace tandry::session
