/*
 * Turns raw moments, status names and build constants into the texts of the developer screens. The
 * time functions take the current time as an argument instead of reading a clock. Masking runs in
 * layers: maskedConstant hides a whole value because of its name or hands it to maskedAddresses,
 * which rebuilds the text address by address and sends each query through maskedQuery.
 */
#include "dev/dev_texts.h"

#include "connection/log.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace tandry {

QString relativeTime(qint64 moment, qint64 now) {
    // Integer division drops the remainder at each step, so 119,000 ms is 119 s and reads "1m
    // ago". A moment later than now gives a negative count and reads "Just now".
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
    // A status whose moment is missing falls through, so "connected" without a time reads "No
    // connection info".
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

namespace {

const QString kMask = QStringLiteral("••••••••");

bool namesASecret(const QString& name) {
    static const QRegularExpression secret(QStringLiteral("key|secret|token|password|credential|auth"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

// "a=1&token=x" -> "a=1&token=••••••••": a parameter's name is read as a form field would be.
QString maskedQuery(const QString& query) {
    QStringList pairs = query.split(u'&');
    for (QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        // With no equals sign, an empty name or an empty value there is nothing to mask, so "=x"
        // and "token=" stay as they are.
        if (equals <= 0 || equals == pair.size() - 1)
            continue;
        QString name = pair.left(equals);
        // Plus signs become spaces before percent decoding, since afterwards a decoded %2B would
        // look the same. The decoded name serves the test only: "tok%65n=x" is judged as "token"
        // but keeps its own spelling.
        name.replace(u'+', u' ');
        if (namesASecret(QUrl::fromPercentEncoding(name.toUtf8())))
            pair = pair.left(equals + 1) + kMask;
    }
    return pairs.join(u'&');
}

} // namespace

QString maskedAddresses(const QString& text) {
    // scheme "://" authority, then the path, the query and the fragment, up to the first white space.
    static const QRegularExpression address(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)([^\s/?#]*)([^\s?#]*)(?:\?([^\s#]*))?)"));
    QString masked;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        masked += text.mid(from, match.capturedStart() - from);
        QString authority = match.captured(2);
        // The last @ ends the user part, so a password with a raw @ is covered whole:
        // "me:p@w@host" becomes the mask and "@host".
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at > 0)
            authority = kMask + authority.mid(at);
        masked += match.captured(1) + authority + match.captured(3);
        // A start of -1 means no question mark was matched; an empty query has a real start and
        // keeps its bare question mark.
        if (match.capturedStart(4) >= 0)
            masked += u'?' + maskedQuery(match.captured(4));
        from = match.capturedEnd();
    }
    return masked + text.mid(from);
}

QString maskedConstant(const QString& name, const QString& value) {
    // Returned before the name is looked at, so an unset secret shows as empty and not as a mask.
    if (value.isEmpty())
        return value;
    return namesASecret(name) ? kMask : maskedAddresses(value);
}

} // namespace tandry
