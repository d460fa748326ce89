#include "cards/card_text.h"

#include "text/translations.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tandry {

qint64 elapsedSeconds(double fromMs, double nowMs) {
    if (!(fromMs > 0) || !std::isfinite(fromMs) || !std::isfinite(nowMs))
        return 0;
    const double seconds = std::floor((nowMs - fromMs) / 1000.0);
    // A start far in the past of a broken clock: as many seconds as can be counted.
    return seconds > 0 ? qint64(std::min(seconds, 9.0e15)) : 0;
}

QString formatElapsed(qint64 seconds) {
    return QString::number(double(seconds), 'f', 1) + QLatin1Char('s');
}

QString indentedJson(const QJsonValue& value) {
    if (value.isUndefined())
        return {};
    QByteArray text;
    if (value.isObject() || value.isArray()) {
        const QJsonDocument document =
            value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        text = document.toJson(QJsonDocument::Indented);
    } else {
        // A scalar: wrap it in an array and take the one line between the brackets.
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    // Qt indents by 4; strings never hold a raw line break, so every leading run of blanks is structure.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
            ++blanks;
        line = QString(blanks / 2, QLatin1Char(' ')) + line.mid(blanks);
    }
    return lines.join(QLatin1Char('\n'));
}

QString resultText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    return indentedJson(value);
}

QString agentEventText(const QJsonObject& event) {
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("switch"))
        return t(QStringLiteral("message.switchedToMode"),
                 {{QStringLiteral("mode"), event.value(QStringLiteral("mode")).toString()}});
    if (type == QLatin1String("message"))
        return event.value(QStringLiteral("message")).toString();
    if (type == QLatin1String("limit-reached")) {
        const QJsonValue endsAt = event.value(QStringLiteral("endsAt"));
        QString time;
        // Within the range of dates a clock can show (±8.64e12 s); beyond it the time is unknown.
        if (endsAt.isDouble() && std::isfinite(endsAt.toDouble()) && std::abs(endsAt.toDouble()) <= 8.64e12) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(endsAt.toDouble() * 1000.0));
            if (at.isValid())
                time = at.toLocalTime().toString(QStringLiteral("HH:mm"));
        }
        if (time.isEmpty())
            time = t(QStringLiteral("message.unknownTime"));
        return t(QStringLiteral("message.usageLimitUntil"), {{QStringLiteral("time"), time}});
    }
    return t(QStringLiteral("message.unknownEvent"));
}

} // namespace tandry
