#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace tandry::rooms {

// When a watcher runs. Weekly and monthly schedules are in `zone` (the device's local time); cron is UTC.
std::optional<qint64> nextRunFor(const QJsonObject& schedule, qint64 from,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
std::optional<qint64> nextWeeklyTime(const QJsonArray& days, const QString& time, qint64 from,
                                     const QTimeZone& zone);
std::optional<qint64> nextMonthlyTime(const QJsonObject& schedule, qint64 from, const QTimeZone& zone);
std::optional<qint64> nextCronTime(const QString& expr, qint64 from);
bool isValidCron(const QString& expr, qint64 now);

// A parsed five-field cron expression (minute, hour, day of month, month, day of week).
struct CronSpec {
    quint64 minutes = 0; // bit n: minute n
    quint32 hours = 0;
    quint32 monthDays = 0;   // bit 1..31
    quint16 months = 0;      // bit 1..12
    quint8 weekDays = 0;     // bit 0 (Sunday)..6
    bool anyMonthDay = true; // the field is exactly "*"
    bool anyWeekDay = true;
};
std::optional<CronSpec> parseCron(const QString& expr);

QString scheduleLabel(const QJsonObject& schedule, const QTimeZone& zone = QTimeZone::systemTimeZone());
QString formatTime12(const QString& time);
const QStringList& dayLabels(); // DAY_LABELS, Sunday first
QString ordinal(int n);
QString nthLabel(int nth);

// The watcher reply hash (djb2 over UTF-16 units, base 36) that tells whether a reply changed.
QString replyHash(const QString& reply);

} // namespace tandry::rooms
