#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

// The small texts of the session info, join and recent-sessions screens.
namespace tandry {

// The command line that installs the latest companion release (a deployment setting).
inline constexpr auto kCompanionUpdateCommand = "npm install -g tandry@latest";

// A long id as its first 8 characters, "..." and its last 8; an id too short to gain from that stays whole.
QString shortenSessionId(const QString& id);
// "Can view and send messages" for a collaborator; anything else is shown as a viewer.
QString shareRoleText(const QString& role);
// A time in milliseconds since the epoch as the locale's date and time.
QString formatLocalDateTime(double ms, const QTimeZone& zone = QTimeZone::systemTimeZone());
// A share link's row title: its label, else "Link created <date>".
QString shareLinkTitle(const QJsonObject& share, const QTimeZone& zone = QTimeZone::systemTimeZone());
// A member's row: the name or "Tandry user"; "Joined <date>".
QString shareMemberTitle(const QJsonObject& member);
QString shareMemberSubtitle(const QJsonObject& member, const QTimeZone& zone = QTimeZone::systemTimeZone());
// Heading of one day of the recent-sessions list: "Today", "Yesterday" or "N days ago" in whole calendar
// days.
QString historyDayHeading(const QDate& day, const QDate& today);

} // namespace tandry
