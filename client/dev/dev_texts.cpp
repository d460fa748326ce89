#include "dev/dev_texts.h"

#include "connection/log.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace tandry {

QString relativeTime(qint64 moment, qint64 now) {
    const qint64 seconds = (now - moment) / 1000;
    if (seconds < 10)
        return QStringLiteral("Just now");
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral("s ago");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + QStringLiteral("d ago");
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(moment).date(), QLocale::ShortFormat);
}

QString socketSubtitle(const QString& status, std::optional<qint64> lastConnectedAt,
                       std::optional<qint64> lastDisconnectedAt, qint64 now) {
    if (status == u"connected" && lastConnectedAt)
        return QStringLiteral("Connected ") + relativeTime(*lastConnectedAt, now);
    if ((status == u"disconnected" || status == u"error") && lastDisconnectedAt)
        return QStringLiteral("Last connected ") + relativeTime(*lastDisconnectedAt, now);
    if (status == u"connecting")
        return QStringLiteral("Connecting to server...");
    return QStringLiteral("No connection info");
}

QString socketIconKind(const QString& status) {
    static const QStringList known{QStringLiteral("connected"), QStringLiteral("connecting"),
                                   QStringLiteral("error"), QStringLiteral("disconnected")};
    return known.contains(status) ? status : QStringLiteral("unknown");
}

void seedLog(Log& log) {
    if (log.getCount() > 0)
        return;
    log.log(QStringLiteral("Logger initialized"));
    log.log(QStringLiteral("Sample debug message"));
    log.log(QStringLiteral("Application started successfully"));
}

QString maskedConstant(const QString& name, const QString& value) {
    static const QRegularExpression secret(QStringLiteral("key|secret|token|password|credential|auth"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (value.isEmpty() || !secret.match(name).hasMatch())
        return value;
    return QStringLiteral("••••••••");
}

} // namespace tandry
