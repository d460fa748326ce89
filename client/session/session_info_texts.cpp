/*
 * Builds the short strings that the session screens show for ids, share links, members and days.
 * Each function works from its arguments, the translations and the default locale, and keeps no
 * state. The share functions read fields from raw JSON, where a missing or wrongly typed field
 * becomes an empty string or 0.
 */
#include "session/session_info_texts.h"

#include "text/translations.h"

#include <QDateTime>
#include <QLocale>

namespace tandry {

QString shortenSessionId(const QString& id) {
    // The short form takes 8 + 3 + 8 = 19 characters, so only ids of 20 or more get shorter.
    if (id.size() <= 19)
        return id;
    return id.left(8) + QStringLiteral("...") + id.right(8);
}

QString shareRoleText(const QString& role) {
    return role == u"collaborator" ? t(QStringLiteral("sessionShare.roleCollaborator"))
                                   : t(QStringLiteral("sessionShare.roleViewer"));
}

QString formatLocalDateTime(double ms, const QTimeZone& zone) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(ms), zone);
    return QLocale().toString(time, QLocale::ShortFormat);
}

QString shareLinkTitle(const QJsonObject& share, const QTimeZone& zone) {
    const QString label = share.value(QStringLiteral("label")).toString();
    if (!label.isEmpty())
        return label;
    // Without a usable createdAt the time is 0, so the title shows the epoch's date.
    return t(QStringLiteral("sessionShare.linkCreated"),
             {{QStringLiteral("date"),
               formatLocalDateTime(share.value(QStringLiteral("createdAt")).toDouble(), zone)}});
}

QString shareMemberTitle(const QJsonObject& member) {
    const QString name = member.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? t(QStringLiteral("sessionShare.anonymousMember")) : name;
}

QString shareMemberSubtitle(const QJsonObject& member, const QTimeZone& zone) {
    return t(QStringLiteral("sessionShare.memberSince"),
             {{QStringLiteral("date"),
               formatLocalDateTime(member.value(QStringLiteral("createdAt")).toDouble(), zone)}});
}

QString historyDayHeading(const QDate& day, const QDate& today) {
    // A later day gives a negative count and an invalid date gives 0, and both read as today. With
    // today on 5 June, 4 June gives 1 and 2 June gives 3, the "days ago" text.
    const qint64 days = day.daysTo(today);
    if (days <= 0)
        return t(QStringLiteral("sessionHistory.today"));
    if (days == 1)
        return t(QStringLiteral("sessionHistory.yesterday"));
    return t(QStringLiteral("sessionHistory.daysAgo"), {{QStringLiteral("count"), int(days)}});
}

} // namespace tandry
